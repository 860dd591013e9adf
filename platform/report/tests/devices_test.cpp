// Devices: a PDF written and read back with pdftotext, a PNG page drawn by
// the same code, the printer's queue through lp (a stand-in lp on PATH) and
// its errors, the screen device's pages and TReport::Print.
#include "report/devices.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "report/report.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"

namespace report {
namespace {

using testing::AddLabel;
using testing::AddText;
using testing::ErrorOf;
using testing::Rows;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("report_devices_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    pipelines_.Add(Rows("Clientes", {"NOME"},
                        {{"Açougue Conceição"}, {"Frigorífico São João"}, {"Exportação Ltda"}}));
    report_.SetPipelineOwner(&pipelines_);
    report_.SetDataPipeline("Clientes");
    TBand& header = report_.Band(TBandKind::PageHeader);
    header.SetHeight(10);
    AddLabel(header, "Titulo", "Relação de Clientes", 0, 6, 0, 120);
    TShape& box = header.Add<TShape>("Caixa");
    box.SetBounds(150, 0, 20, 8);
    box.SetBrush(true, 0x000000);
    TBand& detail = report_.Band(TBandKind::Detail);
    detail.SetHeight(140);  // one a page
    AddText(detail, "Nome", *pipelines_.FindPipeline("Clientes"), "NOME", 0, 6, 0, 120);
    TSystemVariable& page = report_.Band(TBandKind::PageFooter).Add<TSystemVariable>("Pag");
    page.SetVarType(TSystemVariableKind::PageSetDesc);
    page.SetBounds(0, 0, 60, 5);
    report_.Band(TBandKind::PageFooter).SetHeight(5);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    rtl::Configuration::Reset();
  }

  fs::path dir_;
  TPipelineList pipelines_;
  TReport report_{"Clientes"};
};

TEST_F(Devices, PdfFileReadsBackWithItsPagesAndTexts) {
  fs::path pdf = dir_ / "clientes.pdf";
  report_.SetDeviceType("PDFFile");
  report_.SetTextFileName(pdf.string());
  report_.Print();
  std::string info = testing::CommandOutput("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89"), std::string::npos) << info;  // A4 in points
  std::string text = testing::CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  ASSERT_EQ(pages.size(), 3u) << text;
  const char* names[] = {"Açougue Conceição", "Frigorífico São João", "Exportação Ltda"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(pages[i].find("Relação de Clientes"), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find(names[i]), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find("Página " + std::to_string(i + 1) + " de 3"), std::string::npos);
  }
}

// A PDF that cannot be written whole (here a file-size limit, as a full disk
// does) leaves no half-written file: the one there before stays as it was,
// and no temporary file is left beside it.
TEST_F(Devices, PdfFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  const fs::path pdf = dir_ / "clientes.pdf";
  std::ofstream(pdf) << "old";
  report_.SetDeviceType("PDFFile");
  report_.SetTextFileName(pdf.string());
  auto limited = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorOf([&] { report_.Print(); });
    std::cerr << error;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    std::ifstream in(pdf);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool whole = error == "Cannot write the file '" + pdf.string() + "': File too large" &&
                       files == 1 && text == "old";
    std::_Exit(whole ? 0 : 1);
  };
  EXPECT_EXIT(limited(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Devices, PngPageIsDrawnByTheSameCode) {
  TPageSet set = report_.Generate();
  fs::path png = dir_ / "pagina1.png";
  WritePngFile(set.pages[0], set.units, png.string(), 72);
  auto image = DecodePicture(ReadFile(png));
  ASSERT_EQ(image->width, 595);
  ASSERT_EQ(image->height, 842);
  auto pixel = [&](double x_mm, double y_mm) {
    int x = int(x_mm * 72 / 25.4), y = int(y_mm * 72 / 25.4);
    return image->pixels[size_t(y) * image->width + x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(6.35 + 160, 6.35 + 4), 0x000000u);  // inside the filled box
  EXPECT_EQ(pixel(6.35 + 140, 6.35 + 4), 0xFFFFFFu);  // beside it
  int dark = 0;                                       // the title's letters
  for (double x = 6.35; x < 6.35 + 50; x += 0.2) {
    for (double y = 6.35; y < 6.35 + 5; y += 0.2) dark += pixel(x, y) != 0xFFFFFF;
  }
  EXPECT_GT(dark, 100);
}

TEST_F(Devices, PrinterHandsThePdfToLpWithoutAShell) {
  fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  fs::path args = dir_ / "args.txt";
  {
    std::ofstream lp(bin / "lp");
    lp << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string()
       << "'\nfor a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '" << (dir_ / "copy.pdf").string()
       << "'\n";
  }
  fs::permissions(bin / "lp", fs::perms::owner_all);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  rtl::Configuration config;
  config.Set("Report", "PrinterQueue", "fila; rm -rf /");
  rtl::Configuration::SetCurrent(config);
  report_.SetDeviceType("Printer");
  // The print dialog runs first: cancelled, nothing is printed; confirmed,
  // the copies it chose go to the queue.
  int asked = 0;
  report_.OnPrintDialog = [&](TReport& r) {
    r.SetCopies(2);
    return ++asked > 1;
  };
  report_.Print();
  EXPECT_FALSE(fs::exists(args));
  report_.Print();
  report_.SetShowPrintDialog(false);
  report_.Print();
  EXPECT_EQ(asked, 2);
  setenv("PATH", old_path.c_str(), 1);
  std::string lines = ReadFile(args);
  EXPECT_EQ(lines.substr(0, lines.find("--")), "-d\nfila; rm -rf /\n-n\n2\n-t\nClientes\n");
  EXPECT_EQ(ReadFile(dir_ / "copy.pdf").substr(0, 5), "%PDF-");
}

TEST_F(Devices, PrinterErrorsAreClear) {
  report_.SetDeviceType("Printer");
  EXPECT_EQ(ErrorOf([&] { report_.Print(); }),
            "Cannot print: no printer queue is configured ([Report] PrinterQueue) and no output"
            " file is given");
  // Without a queue the printer writes its file.
  report_.SetTextFileName((dir_ / "impresso.pdf").string());
  report_.Print();
  EXPECT_EQ(ReadFile(dir_ / "impresso.pdf").substr(0, 5), "%PDF-");

  fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", empty.string().c_str(), 1);
  TPrinterDevice printer("fila");
  EXPECT_EQ(ErrorOf([&] { printer.Print(report_.Generate(), "x", ""); }),
            "Cannot print: the program 'lp' was not found");
  setenv("PATH", old_path.c_str(), 1);

  struct Case {
    std::string device, file, message;
  };
  const Case cases[] = {
      {"PDFFile", "", "Report 'Clientes': the PDF device needs an output file name"},
      {"Screen", "",
       "Report 'Clientes': the Screen device shows its pages in the preview"
       " (TScreenDevice)"},
      {"Plotter", "", "Report 'Clientes': unknown device type 'Plotter'"},
      {"PDF", "/nonexistent/dir/x.pdf",
       "Cannot write the file '/nonexistent/dir/x.pdf': No such file or directory"},
  };
  for (const Case& c : cases) {
    report_.SetDeviceType(c.device);
    report_.SetTextFileName(c.file);
    EXPECT_EQ(ErrorOf([&] { report_.Print(); }), c.message);
  }
}

TEST_F(Devices, ScreenDeviceKeepsItsPagesUntilInvalidated) {
  int runs = 0;
  report_.BeforePrint = [&] { ++runs; };
  TScreenDevice screen(report_);
  EXPECT_FALSE(screen.Generated());
  EXPECT_EQ(screen.PageCount(), 3);
  EXPECT_EQ(runs, 2);  // two passes for "page n of m"
  EXPECT_EQ(screen.Page(2).FindText("Nome")->text, "Exportação Ltda");
  EXPECT_EQ(screen.Page(0).absolute_number, 1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ErrorOf([&] { screen.Page(3); }), "Page 4 does not exist (the report has 3 pages)");
  screen.Invalidate();
  EXPECT_EQ(screen.PageCount(), 3);
  EXPECT_EQ(runs, 4);
}

}  // namespace
}  // namespace report
