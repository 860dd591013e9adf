// Cairo, pango and glib are loaded at a report's first layout, not with the
// report layer: in a process of its own that links nothing else that draws,
// none of them is loaded while a report is only built, and the report then
// lays out and prints to a PDF as before, which loads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "report/report.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// Writes what is wrong to standard error; the exit status says whether all
// held.
int ReportBuiltThenPrinted() {
  int faults = 0;
  auto check = [&](bool held, const std::string& what) {
    if (!held) std::fprintf(stderr, "not so: %s\n", what.c_str()), ++faults;
  };
  const char* libraries[] = {OST_CAIRO_SONAME, OST_PANGO_SONAME, OST_PANGOCAIRO_SONAME,
                             OST_GOBJECT_SONAME, OST_GLIB_SONAME};
  auto none_loaded = [&](const std::string& when) {
    for (const char* soname : libraries)
      check(!testing::LibraryLoaded(soname), soname + (" is not loaded " + when));
  };
  none_loaded("at the start");

  TPipelineList pipelines;
  pipelines.Add(testing::Rows("Clientes", {"NOME"}, {{"Açougue Conceição"}, {"Exportação Ltda"}}));
  TReport report("Clientes");
  report.SetPipelineOwner(&pipelines);
  report.SetDataPipeline("Clientes");
  TBand& header = report.Band(TBandKind::PageHeader);
  header.SetHeight(10);
  testing::AddLabel(header, "Titulo", "Relação de Clientes", 0, 6, 0, 120);
  TBand& detail = report.Band(TBandKind::Detail);
  detail.SetHeight(8);
  testing::AddText(detail, "Nome", *pipelines.FindPipeline("Clientes"), "NOME", 0, 6, 0, 120);
  none_loaded("while the report is only built");

  const fs::path dir = fs::temp_directory_path() / ("report_drawing_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path pdf = dir / "clientes.pdf";
  report.SetDeviceType("PDFFile");
  report.SetTextFileName(pdf.string());
  report.Print();
  for (const char* soname : libraries) {
    check(testing::LibraryLoaded(soname),
          soname + std::string(" is loaded once the report printed"));
  }
  const std::string text = testing::CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
  for (const char* expected : {"Relação de Clientes", "Açougue Conceição", "Exportação Ltda"}) {
    check(text.find(expected) != std::string::npos,
          std::string("the PDF holds \"") + expected + "\": " + text);
  }
  // A second report of the same process uses the libraries already loaded.
  report.SetTextFileName((dir / "again.pdf").string());
  report.Print();
  check(
      testing::CommandOutput("pdftotext -layout '" + (dir / "again.pdf").string() + "' -") == text,
      "a second print gives the same PDF text");
  fs::remove_all(dir);
  return faults == 0 ? 0 : 1;
}

TEST(DrawingLibraries, AreLoadedAtTheFirstLayoutAndTheReportPrintsAsBefore) {
  // A fresh process: the re-run binary runs only this test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReportBuiltThenPrinted()), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace report
