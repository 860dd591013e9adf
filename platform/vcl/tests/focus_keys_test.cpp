#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/ui_driver.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

// A test base form with four edits in a panel, a memo and two buttons.
class EntryForm : public testing::TestBaseForm {
 public:
  EntryForm() {
    Panel1 = Create<TPanel>(*this, "Panel1");
    Panel1->SetParent(this);
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"}) {
      auto* edit = Create<TEdit>(*this, name);
      edit->SetParent(Panel1);
      edits.push_back(edit);
    }
    Memo1 = Create<TMemo>(*this, "Memo1");
    Memo1->SetParent(this);
    B_OK = Create<TButton>(*this, "B_OK");
    B_OK->SetParent(this);
    B_OK->SetDefault(true);
    B_Cancela = Create<TButton>(*this, "B_Cancela");
    B_Cancela->SetParent(this);
    B_Cancela->SetCancel(true);
  }
  TPanel* Panel1;
  std::vector<TEdit*> edits;
  TMemo* Memo1;
  TButton* B_OK;
  TButton* B_Cancela;
};

class FocusAndKeys : public testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form = Create<EntryForm>(Application(), "F_Entry");
    for (TEdit* edit : form->edits) {
      edit->OnEnter = [this](TObject* s) { log_.push_back("enter " + s->Name()); };
      edit->OnExit = [this](TObject* s) { log_.push_back("exit " + s->Name()); };
    }
    form->Show();
  }
  void Press(const std::string& key) { Application().Perform(*form, ui::Key(key)); }
  std::string Focus() const {
    return form->ActiveControl() != nullptr ? form->ActiveControl()->Name() : "";
  }
  EntryForm* form = nullptr;
};

TEST_F(FocusAndKeys, EnterMovesInTabOrderSkippingDisabledAndHiddenControls) {
  EXPECT_EQ(Focus(), "Edit1");  // the first control took the focus on show
  form->edits[1]->SetEnabled(false);
  form->edits[2]->SetVisible(false);
  form->edits[0]->SetTabOrder(3);  // Edit2 Edit3 Edit4 Edit1
  Press("Enter");
  EXPECT_EQ(Focus(), "Memo1");  // Edit1 is now last among the edits
  Press("Enter");               // a memo keeps Enter as a line break
  EXPECT_EQ(Focus(), "Memo1");
  EXPECT_EQ(form->Memo1->Text(), "\n");
  Application().Perform(*form, ui::Focus("Edit4"));
  Press("Enter");
  EXPECT_EQ(Focus(), "Edit1");
  Press("Tab");
  EXPECT_EQ(Focus(), "Memo1");
  Press("Shift+Tab");
  EXPECT_EQ(Focus(), "Edit1");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"enter Edit1", "exit Edit1", "enter Edit4", "exit Edit4",
                                      "enter Edit1", "exit Edit1", "enter Edit1"}));
}

TEST_F(FocusAndKeys, KeyPreviewLetsTheFormSeeKeysFirstAndConsumeThem) {
  auto* edit = form->edits[0];
  form->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    log_.push_back("form down " + std::to_string(key));
    if (key == VK_F5) key = 0;
  };
  edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    log_.push_back("edit down " + std::to_string(key));
  };
  edit->OnKeyPress = [&](TObject*, char32_t& key) {
    log_.push_back("edit press " + std::to_string(key));
    if (key == U'x') key = 0;
  };
  log_.clear();
  Application().Perform(*form, ui::Type("ax"));
  Press("F5");
  EXPECT_EQ(edit->Text(), "a");
  EXPECT_EQ(log_, (std::vector<std::string>{"form down 65", "edit down 65", "edit press 97",
                                            "form down 88", "edit down 88", "edit press 120",
                                            "form down 116"}));
  form->SetKeyPreview(false);
  log_.clear();
  Press("F5");
  EXPECT_EQ(log_, (std::vector<std::string>{"edit down 116"}));
}

TEST_F(FocusAndKeys, MenuShortcutsWorkOnlyWhileTheirMenuIsAttached) {
  auto* popup = Create<TPopupMenu>(*form, "PopupMenu1");
  int searches = 0, deletes = 0, saves = 0;
  NewMenuItem(*form, "Pesquisar1", popup->Items(), "&Localizar", "F3")->OnClick = [&](TObject*) {
    ++searches;
  };
  TMenuItem* exclui = NewMenuItem(*form, "Exclui1", popup->Items(), "&Exclui", "Ctrl+Del");
  exclui->OnClick = [&](TObject*) { ++deletes; };
  auto* main_menu = Create<TMainMenu>(*form, "MainMenu1");
  TMenuItem* file = NewMenuItem(*form, "Arquivo1", main_menu->Items(), "&Arquivo");
  NewMenuItem(*form, "Grava1", *file, "&Grava", "Ctrl+S")->OnClick = [&](TObject*) { ++saves; };

  Press("F3");
  EXPECT_EQ(searches, 0);
  form->Panel1->SetPopupMenu(popup);  // the focused edit's parent
  Press("F3");
  Press("Ctrl+Del");
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(deletes, 1);
  exclui->SetEnabled(false);
  Press("Ctrl+Del");
  EXPECT_EQ(deletes, 1);
  form->Panel1->SetPopupMenu(nullptr);
  Press("F3");
  EXPECT_EQ(searches, 1);

  Press("Ctrl+S");
  EXPECT_EQ(saves, 0);
  form->SetMenu(main_menu);
  Press("Ctrl+S");
  file->SetEnabled(false);  // a disabled parent item disables its items' shortcuts
  Press("Ctrl+S");
  EXPECT_EQ(saves, 1);
}

TEST_F(FocusAndKeys, ClearingTheActiveControlRunsOnExitAndItsErrorStopsTheCaller) {
  form->edits[0]->OnExit = [](TObject*) { throw rtl::Exception("Código inválido!"); };
  try {
    form->SetActiveControl(nullptr);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Código inválido!");
  }
  EXPECT_EQ(Focus(), "Edit1");
  form->edits[0]->OnExit = [this](TObject*) { log_.push_back("exit ran"); };
  form->SetActiveControl(nullptr);
  EXPECT_EQ(Focus(), "");
  EXPECT_EQ(log_.back(), "exit ran");
}

// An edit whose leave is refused while its value is out of range, as a
// numeric edit does: it keeps the focus and its exit event does not run.
class RangeEdit : public TEdit {
 public:
  void DoExit() override {
    if (Text().size() > 2) {
      SelectAll();
      SetFocus();
      return;
    }
    TEdit::DoExit();
  }
};

TEST_F(FocusAndKeys, AnExitStepCanKeepTheFocus) {
  auto* range = Create<RangeEdit>(*form, "Range1");
  range->SetParent(form->Panel1);
  range->SetTabOrder(0);
  range->OnExit = [this](TObject*) { log_.push_back("exit Range1"); };
  Application().Perform(*form, ui::Focus("Range1"));
  log_.clear();
  Application().Perform(*form, ui::Type("123"));
  Press("Enter");
  EXPECT_EQ(Focus(), "Range1");
  EXPECT_EQ(range->SelLength(), 3);
  EXPECT_TRUE(log_.empty());  // neither its exit nor the next control's enter ran
  Application().Perform(*form, ui::Type("12"));  // replaces the selection
  Press("Enter");
  EXPECT_EQ(Focus(), "Edit1");
  EXPECT_EQ(log_, (std::vector<std::string>{"exit Range1", "enter Edit1"}));
}

TEST_F(FocusAndKeys, AnExitHandlerCanKeepTheFocusWithSetFocus) {
  TEdit* code = form->edits[0];
  code->OnExit = [&](TObject*) {
    log_.push_back("exit Edit1");
    if (code->Text().empty()) code->SetFocus();
  };
  log_.clear();
  Press("Enter");
  EXPECT_EQ(Focus(), "Edit1");
  Application().Perform(*form, ui::Click("B_OK"));  // a button click is refused the same way
  EXPECT_EQ(Focus(), "Edit1");
  Application().Perform(*form, ui::Type("7"));
  Press("Enter");
  EXPECT_EQ(Focus(), "Edit2");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"exit Edit1", "exit Edit1", "exit Edit1", "enter Edit2"}));
}

TEST_F(FocusAndKeys, SetFocusOnAControlThatCannotTakeItRaisesThePlatformError) {
  form->edits[3]->SetEnabled(false);
  form->Panel1->SetVisible(false);
  for (TWinControl* control :
       {static_cast<TWinControl*>(form->edits[3]), static_cast<TWinControl*>(form->edits[0])}) {
    EXPECT_FALSE(control->CanFocus());
    try {
      control->SetFocus();
      FAIL();
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
    }
  }
}

TEST_F(FocusAndKeys, EnterAndEscapeReachTheDefaultAndCancelButtons) {
  int ok = 0, cancel = 0;
  form->B_OK->OnClick = [&](TObject*) { ++ok; };
  form->B_Cancela->OnClick = [&](TObject*) { ++cancel; };
  form->SetKeyPreview(false);  // Enter no longer moves on
  Press("Enter");
  Press("Esc");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 1);
  form->B_OK->SetEnabled(false);
  Press("Enter");
  EXPECT_EQ(ok, 1);
}

TEST(ShortCuts, TextsRoundTrip) {
  const std::vector<std::pair<std::string, TShortCut>> cases = {
      {"F3", VK_F3},
      {"Ctrl+Del", scCtrl | VK_DELETE},
      {"Alt+Enter", scAlt | VK_RETURN},
      {"Esc", VK_ESCAPE},
      {"Ins", VK_INSERT},
      {"Ctrl+S", scCtrl | 'S'},
      {"Shift+Ctrl+F12", scShift | scCtrl | VK_F12},
      {"", scNone}};
  for (const auto& [text, shortcut] : cases) {
    EXPECT_EQ(TextToShortCut(text), shortcut) << text;
    EXPECT_EQ(ShortCutToText(shortcut), text);
  }
  EXPECT_EQ(VK_F3, 114);
  try {
    TextToShortCut("Ctrl+Foo");
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"Ctrl+Foo\" is not a valid shortcut");
  }
}

}  // namespace
}  // namespace vcl
