#include <gtest/gtest.h>

#include "vcl/errors.h"
#include "vcl/ui_driver.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

using Forms = testing::VclTest;

// A form that writes every life-cycle event to a log.
class LoggedForm : public TForm {
 public:
  explicit LoggedForm(std::vector<std::string>& log) : log_(log) {
    OnCreate = Logger("create");
    OnShow = Logger("show");
    OnActivate = Logger("activate");
    OnDeactivate = Logger("deactivate");
    OnHide = Logger("hide");
    OnDestroy = Logger("destroy");
    OnCloseQuery = [this](TObject*, bool& can_close) {
      log_.push_back("closequery");
      can_close = allow_close;
    };
    OnClose = [this](TObject*, TCloseAction& action) {
      log_.push_back("close");
      action = close_action;
    };
  }
  const char* ClassName() const override { return "TLoggedForm"; }
  bool allow_close = true;
  TCloseAction close_action = TCloseAction::caHide;

 private:
  TNotifyEvent Logger(std::string what) {
    return [this, what](TObject*) { log_.push_back(what); };
  }
  std::vector<std::string>& log_;
};

TEST_F(Forms, LifeCycleEventsComeInThePlatformsOrder) {
  auto* form = Create<LoggedForm>(Application(), "F_Life", log_);
  form->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(Screen().ActiveForm(), form);
  form->allow_close = false;
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->allow_close = true;
  form->close_action = TCloseAction::caFree;
  ComponentRef<LoggedForm> ref(form);
  form->Close();
  EXPECT_TRUE(ref);  // released, not yet freed
  Application().ProcessMessages();
  EXPECT_FALSE(ref);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"create", "show", "activate", "closequery", "closequery",
                                      "close", "deactivate", "hide", "destroy"}));
}

TEST_F(Forms, ModalFormReturnsItsResultAndReactivatesTheFormBelow) {
  auto* below = Create<TForm>(Application(), "F_Below");
  below->Show();
  auto* form = Create<LoggedForm>(Application(), "F_Modal", log_);
  auto* ok = Create<TButton>(*form, "B_OK");
  ok->SetParent(form);
  ok->SetModalResult(mrOk);
  form->allow_close = false;
  driver_.ExpectForm("F_Modal")
      .Click("B_OK")  // refused by OnCloseQuery: the form stays
      .Run([](TCustomForm& f) { static_cast<LoggedForm&>(f).allow_close = true; })
      .Click("B_OK");
  int activations = 0;
  below->OnActivate = [&](TObject*) { ++activations; };
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(Screen().ActiveForm(), below);
  EXPECT_EQ(log_, (std::vector<std::string>{"create", "show", "activate", "closequery",
                                            "closequery", "close", "deactivate", "hide"}));
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(Forms, ShowModalRefusesAVisibleFormAndFailsWithoutADriver) {
  auto* form = Create<TForm>(Application(), "F_X");
  form->SetCaption("Título");
  form->Show();
  try {
    form->ShowModal();
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
  }
  form->Hide();
  Application().SetDriver(nullptr);
  try {
    form->ShowModal();
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(), "No user interface to show the form F_X (TForm) \"Título\"");
  }
  EXPECT_FALSE(form->Visible());
}

TEST_F(Forms, ReleaseInAHandlerFreesTheFormOnlyAfterTheEvent) {
  auto* form = Create<TForm>(Application(), "F_Release");
  auto* button = Create<TButton>(*form, "B_Sair");
  button->SetParent(form);
  form->Show();
  std::string after_release;
  button->OnClick = [&](TObject*) {
    form->Release();
    Application().ProcessMessages();  // a nested message loop must not free it either
    after_release = form->Name() + "/" + button->Name();
  };
  ComponentRef<TForm> ref(form);
  Application().Perform(*form, ui::Click("B_Sair"));
  EXPECT_EQ(after_release, "F_Release/B_Sair");
  EXPECT_FALSE(ref);
}

TEST_F(Forms, AnErrorWhileAModalFormClosesKeepsItOpenAndReachesTheHandler) {
  auto* form = Create<TForm>(Application(), "F_Save");
  int attempts = 0;
  form->OnClose = [&](TObject*, TCloseAction&) {
    if (++attempts == 1) throw rtl::Exception("ORA-00001: unique constraint violated");
  };
  std::vector<std::string> errors;
  Application().OnException = [&](TObject* sender, const rtl::Exception& e) {
    errors.push_back(sender->Name() + ": " + e.Message());
  };
  driver_.ExpectForm("TForm").Close(mrYes).Close(mrNo);
  EXPECT_EQ(form->ShowModal(), mrNo);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(errors, std::vector<std::string>{"F_Save: ORA-00001: unique constraint violated"});
}

TEST_F(Forms, CloseActionsOfANonModalForm) {
  auto* form = Create<TForm>(Application(), "F_Actions");
  TCloseAction action = TCloseAction::caNone;
  form->OnClose = [&](TObject*, TCloseAction& a) { a = action; };
  form->Show();
  form->Close();
  EXPECT_TRUE(form->Visible());
  action = TCloseAction::caMinimize;
  form->Close();
  EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
  action = TCloseAction::caHide;
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(Application().ComponentCount(), 1);
}

}  // namespace
}  // namespace vcl

namespace vcl {
namespace {

// An error of OnDestroy goes to the exception handler; when the handler
// itself fails, the destruction still ends and the handler's error is
// written to standard error instead of being dropped.
TEST_F(Forms, AHandlerFailingOnADestructionErrorIsReported) {
  std::vector<std::string> handled;
  Application().OnException = [&](TObject*, const rtl::Exception& e) {
    handled.push_back(e.Message());
    throw rtl::Exception("tradução falhou");
  };
  auto* form = Create<TForm>(Application(), "F_Fim");
  form->SetCaption("Fim");
  form->OnDestroy = [](TObject*) { throw rtl::Exception("erro ao destruir"); };
  ::testing::internal::CaptureStderr();
  form->Free();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(handled, std::vector<std::string>{"erro ao destruir"});
  EXPECT_EQ(err,
            "The exception handler failed on an error while the form F_Fim (TForm) \"Fim\" was "
            "destroyed: tradução falhou\n");
  EXPECT_EQ(Application().FindComponent("F_Fim"), nullptr);
}

}  // namespace
}  // namespace vcl
