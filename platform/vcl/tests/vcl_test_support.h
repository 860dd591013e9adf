// Shared test fixture: a clean application per test, a scripted driver
// installed for the test's duration, and a small base form whose Enter
// moves to the next control (as the system's base forms do).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/script_driver.h"
#include "vcl/stdctrls.h"

namespace vcl::testing {

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptedDriver driver_;
  // Whether TearDown checks that the script went as expected (tests of the
  // driver's own failures turn it off).
  bool verify_driver_ = true;
  std::vector<std::string> log_;

 private:
  std::unique_ptr<ScopedUiDriver> scoped_;
};

// Like the system's single-form base: previews keys, Enter moves on
// (memos keep it as a line break).
class TestBaseForm : public TForm {
 public:
  TestBaseForm();
  const char* ClassName() const override { return "TTestBaseForm"; }
  void FormKeyPress(char32_t& key);
};

}  // namespace vcl::testing
