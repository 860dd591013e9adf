// Golden page dumps of the dual-layout tests: a dump compared with its file
// in tests/golden; OST_UPDATE_GOLDEN=1 rewrites the file first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dual_layout_host {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void ExpectGolden(const std::string& name, const std::string& actual) {
  const fs::path path = fs::path(OST_DUAL_LAYOUT_GOLDEN_DIR) / name;
  if (const char* update = std::getenv("OST_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
  }
  ASSERT_TRUE(fs::exists(path)) << "missing golden file " << path;
  EXPECT_EQ(actual, ReadFile(path)) << "golden file " << path;
}

}  // namespace dual_layout_host
