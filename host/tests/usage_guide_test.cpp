// docs/usage.md as a person follows it: its section of print exports is the
// host's own description of them, and every command block runs as written,
// in order, from a folder that holds the build (as the top of the
// repository does), on a home of its own where the first block writes the
// demo configuration and builds the demo database.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Block {
  std::string info;  // "sh", or "text file=NAME"
  std::string text;
  int line = 0;
};

// The fenced blocks of a Markdown text.
std::vector<Block> Blocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  Block* open = nullptr;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (open == nullptr) {
        blocks.push_back({line.substr(3), "", number});
        open = &blocks.back();
      } else {
        open = nullptr;
      }
    } else if (open != nullptr) {
      open->text += line + "\n";
    }
  }
  return blocks;
}

const fs::path kGuide = fs::path(OST_SOURCE_DIR) / "docs" / "usage.md";

TEST(UsageGuide, ThePrintExportsSectionIsTheHostsOwn) {
  const std::string guide = ReadFile(kGuide);
  const std::string begin = "<!-- begin: ostrivel-host print-exports -->\n";
  const std::string end = "<!-- end: ostrivel-host print-exports -->";
  const std::size_t from = guide.find(begin), to = guide.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const fs::path out = fs::temp_directory_path() / ("ost_usage_" + std::to_string(::getpid()));
  const std::string command =
      "'" + std::string(OST_HOST_PATH) + "' print-exports >'" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string described = ReadFile(out);
  fs::remove(out);
  EXPECT_EQ(guide.substr(from + begin.size(), to - from - begin.size()), described)
      << "write the section again: build/bin/ostrivel-host print-exports";
}

TEST(UsageGuide, EveryExampleRunsAsWritten) {
  const fs::path root = fs::temp_directory_path() / ("ost_guide_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path work = root / "repository", home = root / "home";
  fs::create_directories(work);
  fs::create_directories(home);
  fs::create_directory_symlink(OST_BUILD_DIR, work / "build");
  const std::string environment =
      "cd '" + work.string() +
      "' && env -u OSTRIVEL_CONFIG -u XDG_CONFIG_HOME -u XDG_DATA_HOME "
      "-u OSTRIVEL_UI_SCRIPT -u OSTRIVEL_UI_LOG -u OSTRIVEL_CLOCK HOME='" +
      home.string() + "' ";
  int commands = 0;
  for (const Block& block : Blocks(ReadFile(kGuide))) {
    if (block.info.rfind("text file=", 0) == 0) {
      std::ofstream(work / block.info.substr(10)) << block.text;
      continue;
    }
    if (block.info != "sh") continue;
    ++commands;
    const fs::path script = root / "block.sh", out = root / "out.txt";
    std::ofstream(script) << "set -e\n" << block.text;
    const std::string command =
        environment + "bash '" + script.string() + "' >'" + out.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << "docs/usage.md line " << block.line << ":\n"
        << block.text << ReadFile(out);
  }
  EXPECT_GE(commands, 5);
  // What the examples say they make.
  EXPECT_TRUE(fs::exists(home / ".config/ostrivel/ostrivel.conf"));
  EXPECT_TRUE(fs::exists(work / "out/ex_impressao_certificado_sanitario_dunmora.prn"));
  EXPECT_EQ(ReadFile(work / "extrato_1001.pdf").rfind("%PDF-", 0), 0u);
  fs::remove_all(root);
}

}  // namespace
