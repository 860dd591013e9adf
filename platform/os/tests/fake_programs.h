// A folder of fake programs put first on PATH for one test, for the tests
// of the routines that start programs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace os::testing {

class FakeProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ost_programs_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "bin");
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // Writes the shell script `name` into the folder.
  void Fake(const std::string& name, const std::string& body) {
    const std::filesystem::path program = dir_ / "bin" / name;
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  std::filesystem::path dir_;
  std::string old_path_;
};

}  // namespace os::testing
