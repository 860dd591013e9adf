#include "os/program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_programs.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// Reads `path` once it holds a whole line (the fake programs write one),
// waiting up to 5 s; "" when it never does.
std::string AwaitLine(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty() && text.str().back() == '\n') return text.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

class StartProgramTest : public testing::FakeProgramsTest {
 protected:
  fs::path Out() const { return dir_ / "out.txt"; }
};

TEST_F(StartProgramTest, MissingOrNotExecutableProgramsDoNotStart) {
  EXPECT_FALSE(StartProgram("no-such-program-here", {}));
  EXPECT_FALSE(StartProgram((dir_ / "bin" / "absent").string(), {}));
  std::ofstream(dir_ / "bin" / "plain") << "not a program\n";
  EXPECT_FALSE(StartProgram("plain", {}));
  EXPECT_FALSE(StartProgram("", {}));
}

TEST_F(StartProgramTest, ArgumentsArriveOneByOneWithoutAShell) {
  Fake("rec", "printf '%s|' \"$#\" \"$@\" > '" + Out().string() + ".tmp'; echo >> '" +
                  Out().string() + ".tmp'; mv '" + Out().string() + ".tmp' '" + Out().string() +
                  "'");
  ASSERT_TRUE(StartProgram("rec", {"a b", "$(rm -rf x)", "-q", ""}));
  EXPECT_EQ(AwaitLine(Out()), "4|a b|$(rm -rf x)|-q||\n");
}

TEST_F(StartProgramTest, ReturnsWhileTheProgramStillRuns) {
  // The program ends only when told to: StartProgram returned before that.
  const fs::path go = dir_ / "go";
  Fake("slow", "echo $$ > '" + Out().string() + "'; while [ ! -e '" + go.string() +
                   "' ]; do sleep 0.05; done");
  ASSERT_TRUE(StartProgram("slow", {}));
  const std::string pid = AwaitLine(Out());
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "the program is running";
  std::ofstream(go) << "\n";
}

TEST_F(StartProgramTest, PlaySoundFileRunsAplayOnTheFile) {
  Fake("aplay", "printf '%s|' \"$@\" > '" + Out().string() + ".tmp'; echo >> '" + Out().string() +
                    ".tmp'; mv '" + Out().string() + ".tmp' '" + Out().string() + "'");
  ASSERT_TRUE(PlaySoundFile("-Erro.wav"));
  EXPECT_EQ(AwaitLine(Out()), "-q|--|-Erro.wav|\n");
  // No aplay on PATH: nothing starts.
  setenv("PATH", (dir_ / "vazio").string().c_str(), 1);
  EXPECT_FALSE(PlaySoundFile("Erro.wav"));
}

}  // namespace
}  // namespace os
