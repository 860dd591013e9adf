#include "os/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace os
