#include "vcl_test_support.h"

namespace vcl::testing {

void VclTest::SetUp() {
  Application().DestroyComponents();
  Application().OnException = nullptr;
  Application().SetTitle("Ostrivel");
  Application().ProcessMessages();
  Screen().SetCursor(crDefault);
  scoped_ = std::make_unique<ScopedUiDriver>(driver_);
}

void VclTest::TearDown() {
  if (verify_driver_) {
    EXPECT_EQ(driver_.Verify(), "");
  }
  Application().DestroyComponents();
  Application().OnException = nullptr;
  scoped_.reset();
  Application().SetDriver(nullptr);
}

TestBaseForm::TestBaseForm() {
  SetKeyPreview(true);
  OnKeyPress = [this](TObject*, char32_t& key) { FormKeyPress(key); };
}

void TestBaseForm::FormKeyPress(char32_t& key) {
  if (key != U'\r' || dynamic_cast<TMemo*>(ActiveControl()) != nullptr) return;
  key = 0;
  SelectNext(ActiveControl(), true, true);
}

}  // namespace vcl::testing
