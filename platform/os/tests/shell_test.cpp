#include "os/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fake_programs.h"

namespace os {
namespace {

namespace fs = std::filesystem;

class ShellOpenTest : public testing::FakeProgramsTest {
 protected:
  void FakeOpener(const std::string& body) { Fake("xdg-open", body); }
  std::string Recorded() {
    std::ifstream in(dir_ / "args.txt");
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(ShellOpenTest, RunsTheOpenerWithThePathAsItsOnlyArgument) {
  FakeOpener("printf '%s|' \"$#\" \"$@\" > '" + (dir_ / "args.txt").string() + "'");
  EXPECT_TRUE(ShellOpen("/tmp/nota fiscal; rm -rf x.jpg"));
  EXPECT_EQ(Recorded(), "1|/tmp/nota fiscal; rm -rf x.jpg|");
  // A leading '-' is never read as an option.
  EXPECT_TRUE(ShellOpen("-x.jpg"));
  EXPECT_EQ(Recorded(), "1|./-x.jpg|");
}

TEST_F(ShellOpenTest, AFailingOrMissingOpenerIsReported) {
  FakeOpener("exit 3");
  EXPECT_FALSE(ShellOpen("/tmp/a.jpg"));
  setenv("PATH", (dir_ / "vazio").string().c_str(), 1);
  EXPECT_FALSE(ShellOpen("/tmp/a.jpg"));
}

TEST_F(ShellOpenTest, AStartedProgramTakesEachArgumentWholeAndIsWaitedForWhenAsked) {
  const fs::path program = dir_ / "bin" / "editor";
  std::ofstream(program) << "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$#\" \"$@\" > '"
                         << (dir_ / "args.txt").string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  using namespace std::chrono_literals;
  const auto antes = std::chrono::steady_clock::now();
  EXPECT_TRUE(StartProgram(program.string(), {"a b;$(x).docx"}, true, 20ms));
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 300ms);
  EXPECT_EQ(Recorded(), "1|a b;$(x).docx|");
  // Without waiting it returns at once; the program still runs.
  fs::remove(dir_ / "args.txt");
  EXPECT_TRUE(StartProgram("editor", {"x", "y"}, false));
  EXPECT_EQ(Recorded(), "");
  for (int i = 0; i < 100 && Recorded().empty(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Recorded(), "2|x|y|");
  // A program that is not there, or cannot run, does not start.
  EXPECT_FALSE(StartProgram((dir_ / "nada").string(), {}, true));
  std::ofstream(dir_ / "texto") << "not a program";
  EXPECT_FALSE(StartProgram((dir_ / "texto").string(), {}, true));
}

}  // namespace
}  // namespace os
