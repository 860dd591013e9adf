#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rtl/config.h"
#include "sample.h"
#include "textprint/output.h"

namespace textprint {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch directory on PATH alone, with an optional stand-in for lp that
// records its arguments and input and answers like CUPS.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("textprint-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", dir_.c_str(), 1);
    testing::WriteSample(rd_);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    rtl::Configuration::Reset();
    fs::remove_all(dir_);
  }
  void FakeLp(int exit_code, const std::string& answer) {
    const fs::path lp = dir_ / "lp";
    std::ofstream(lp) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '"
                      << (dir_ / "args").string() << "'\n/bin/cat > '" << (dir_ / "data").string()
                      << "'\necho '" << answer << "'\nexit " << exit_code << "\n";
    chmod(lp.c_str(), 0755);
  }
  void Queue(const char* key, const std::string& name) {
    rtl::Configuration config;
    config.Set(kConfigSection, key, name);
    rtl::Configuration::SetCurrent(config);
  }
  std::string Failure(const std::string& file = "") {
    try {
      Print(rd_.Pages(), file);
    } catch (const rtl::Exception& e) {
      return e.Message();
    }
    return "no error";
  }

  fs::path dir_;
  std::string saved_path_;
  TRDprint rd_;
};

TEST_F(PrintTest, WithoutQueueWritesThePrinterOutputToTheFile) {
  rtl::Configuration::SetCurrent(rtl::Configuration());
  const fs::path prn = dir_ / "out.prn";
  PrintResult r = Print(rd_.Pages(), prn.string());
  EXPECT_FALSE(r.queued);
  EXPECT_EQ(r.target, prn.string());
  EXPECT_EQ(ReadFile(prn), EpsonStream(rd_.Pages()));

  rd_.SetModel(PrinterModel::HP);
  const fs::path pdf = dir_ / "out.pdf";
  Print(rd_.Pages(), pdf.string());
  EXPECT_EQ(ReadFile(pdf).rfind("%PDF-", 0), 0u);

  EXPECT_EQ(Failure((dir_ / "missing" / "x.pdf").string()),
            "Cannot write the file '" + (dir_ / "missing" / "x.pdf").string() +
                "': No such file or directory");
}

TEST_F(PrintTest, EpsonQueueGetsTheRawStreamThroughLp) {
  FakeLp(0, "request id is matricial-7 (1 file(s))");
  Queue(kEpsonQueueKey, "matricial");
  PrintResult r = Print(rd_.Pages(), "unused");
  EXPECT_TRUE(r.queued);
  EXPECT_EQ(r.target, "matricial");
  EXPECT_EQ(r.response, "request id is matricial-7 (1 file(s))");
  EXPECT_EQ(ReadFile(dir_ / "args"), "-d\nmatricial\n-o\nraw\n");
  EXPECT_EQ(ReadFile(dir_ / "data"), EpsonStream(rd_.Pages()));
}

TEST_F(PrintTest, HpQueueGetsThePdf) {
  FakeLp(0, "request id is laser-1 (1 file(s))");
  Queue(kHpQueueKey, "laser");
  rd_.SetModel(PrinterModel::HP);
  EXPECT_TRUE(Print(rd_.Pages(), "unused").queued);
  EXPECT_EQ(ReadFile(dir_ / "args"), "-d\nlaser\n");
  EXPECT_EQ(ReadFile(dir_ / "data").rfind("%PDF-", 0), 0u);
}

TEST_F(PrintTest, QueueFailuresAreClear) {
  Queue(kEpsonQueueKey, "matricial");
  EXPECT_EQ(Failure(),
            "Print queue \"matricial\" is configured but the CUPS command lp is not installed "
            "(Debian package cups-client)");
  FakeLp(1, "lp: The printer or class does not exist.");
  EXPECT_EQ(Failure(),
            "Print queue \"matricial\": lp failed with status 1: lp: The printer or "
            "class does not exist.");
  for (const char* bad : {"-oraw", "a b", "fila#1", "fila\n"}) {
    Queue(kEpsonQueueKey, bad);
    EXPECT_EQ(Failure(), "Configuration [textprint] epson_queue: not a print queue name") << bad;
  }
}

TEST_F(PrintTest, ANeverOpenedComponentHasNothingToPrint) {
  TRDprint empty;
  EXPECT_THROW(Print(empty.Pages(), (dir_ / "x").string()), ETextPrintError);
}

}  // namespace
}  // namespace textprint
