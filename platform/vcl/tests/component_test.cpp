#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/mask.h"
#include "vcl/menus.h"
#include "vcl/spin.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

using Components = testing::VclTest;

TEST_F(Components, NamesAreUniquePerOwnerAndCheckedWithThePlatformTexts) {
  TForm* form = Create<TForm>(Application(), "F_Names");
  Create<TEdit>(*form, "Edit1");
  try {
    Create<TEdit>(*form, "EDIT1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named EDIT1 already exists");
  }
  EXPECT_EQ(form->ComponentCount(), 1);  // the clash left nothing behind
  try {
    Create<TEdit>(*form, "1st");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "Component name \"1st\" is not a valid identifier");
  }
  EXPECT_NE(form->FindComponent("edit1"), nullptr);
  EXPECT_EQ(form->FindComponent("Edit2"), nullptr);
}

TEST_F(Components, ARequiredComponentIsFoundWithItsClassOrRefusedByName) {
  TForm* form = Create<TForm>(Application(), "F_Required");
  TEdit* edit = Create<TEdit>(*form, "Edit1");
  Create<TLabel>(*form, "lbEdit1");
  EXPECT_EQ(FindRequired<TEdit>(*form, "EDIT1"), edit);  // names ignore case
  EXPECT_EQ(FindRequired<TCustomEdit>(*form, "Edit1"), edit);
  struct Caso {
    std::function<void()> busca;
    const char* texto;
  };
  const Caso casos[] = {
      {[&] { FindRequired<TEdit>(*form, "Edti1"); },
       "TForm F_Required has no component named Edti1"},
      {[&] { FindRequired<TEdit>(*form, ""); }, "TForm F_Required has no component named "},
      {[&] { FindRequired<TEdit>(*form, "lbEdit1"); },
       "lbEdit1 (TLabel) of TForm F_Required is not a TEdit"},
  };
  for (const Caso& c : casos) {
    try {
      c.busca();
      ADD_FAILURE() << c.texto;
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), c.texto);
    }
  }
}

TEST_F(Components, OwnerKeepsCreationOrderAndFreesWhatItOwns) {
  TForm* form = Create<TForm>(Application(), "F_Own");
  auto* panel = Create<TPanel>(*form, "Panel1");
  auto* edit = Create<TEdit>(*form, "Edit1");
  auto* menu = Create<TPopupMenu>(*form, "PopupMenu1");
  edit->SetParent(panel);
  panel->SetParent(form);
  edit->SetPopupMenu(menu);
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Components(0), panel);
  EXPECT_EQ(form->Components(2), menu);
  EXPECT_EQ(edit->ComponentIndex(), 1);

  ComponentRef<TEdit> edit_ref(edit);
  menu->Free();
  EXPECT_EQ(edit->PopupMenu(), nullptr);  // told of the menu's end
  edit->Free();
  EXPECT_FALSE(edit_ref);
  EXPECT_EQ(panel->ControlCount(), 0);

  // OnDestroy still sees the form's components whole.
  std::string seen;
  form->OnDestroy = [&](TObject*) { seen = form->FindComponent("Panel1")->ClassName(); };
  ComponentRef<TPanel> panel_ref(panel);
  form->Free();
  EXPECT_EQ(seen, "TPanel");
  EXPECT_FALSE(panel_ref);
}

// Counts the notifications it hears.
class Listener : public TComponent {
 public:
  int inserts = 0;
  std::vector<TComponent*> removed;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opInsert) ++inserts;
    if (operation == TOperation::opRemove) removed.push_back(component);
  }
};

// A removal is heard by the owner and by the components that asked for it,
// whoever owns them; the owner's other components hear nothing, so a form's
// building and freeing stay linear in its size. The references a component
// keeps to another of the same owner are cleared when that one goes.
TEST_F(Components, OnlyTheOwnerAndTheComponentsThatAskedHearOfARemoval) {
  TForm* form = Create<TForm>(Application(), "F_Notify");
  auto* owner = Create<Listener>(*form, "Owner");
  auto* asked = Create<Listener>(*form, "Asked");
  auto* bystander = Create<Listener>(*form, "Bystander");
  auto* outsider = Create<Listener>(Application(), "Outsider");
  std::vector<TComponent*> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(Create<TComponent>(*owner, "C" + std::to_string(i)));
  EXPECT_EQ(owner->inserts, 3);
  EXPECT_EQ(bystander->inserts, 0);
  asked->FreeNotification(children[1]);
  outsider->FreeNotification(children[2]);
  children[1]->Free();
  EXPECT_EQ(owner->removed, std::vector<TComponent*>{children[1]});
  EXPECT_EQ(asked->removed, std::vector<TComponent*>{children[1]});
  EXPECT_TRUE(bystander->removed.empty());
  owner->Free();  // frees C2, then C0
  EXPECT_EQ(outsider->removed, std::vector<TComponent*>{children[2]});
  EXPECT_EQ(asked->removed.size(), 1U);
  EXPECT_TRUE(bystander->removed.empty());
  outsider->Free();

  auto* label = Create<TLabel>(*form, "Label1");
  auto* edit = Create<TEdit>(*form, "Edit1");
  auto* menu = Create<TMainMenu>(*form, "MainMenu1");
  label->SetFocusControl(edit);
  form->SetMenu(menu);
  edit->Free();
  EXPECT_EQ(label->FocusControl(), nullptr);
  menu->Free();
  EXPECT_EQ(form->Menu(), nullptr);
  form->Free();
}

TEST_F(Components, FreeingTheFocusedControlClearsTheFocusWithoutEvents) {
  TForm* form = Create<TForm>(Application(), "F_Focus");
  auto* edit = Create<TEdit>(*form, "Edit1");
  edit->SetParent(form);
  int exits = 0;
  edit->OnExit = [&](TObject*) { ++exits; };
  form->Show();
  ASSERT_EQ(form->ActiveControl(), edit);
  edit->Free();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(Screen().ActiveControl(), nullptr);
}

TEST_F(Components, ClassNamesAreThePlatformsOwn) {
  TForm* form = Create<TForm>(Application(), "F_Classes");
  const std::vector<std::pair<TComponent*, std::string>> cases = {
      {form, "TForm"},
      {Create<TLabel>(*form, ""), "TLabel"},
      {Create<TEdit>(*form, ""), "TEdit"},
      {Create<TMaskEdit>(*form, ""), "TMaskEdit"},
      {Create<TMemo>(*form, ""), "TMemo"},
      {Create<TButton>(*form, ""), "TButton"},
      {Create<TBitBtn>(*form, ""), "TBitBtn"},
      {Create<TSpeedButton>(*form, ""), "TSpeedButton"},
      {Create<TToolButton>(*form, ""), "TToolButton"},
      {Create<TCheckBox>(*form, ""), "TCheckBox"},
      {Create<TRadioButton>(*form, ""), "TRadioButton"},
      {Create<TRadioGroup>(*form, ""), "TRadioGroup"},
      {Create<TComboBox>(*form, ""), "TComboBox"},
      {Create<TListBox>(*form, ""), "TListBox"},
      {Create<TPanel>(*form, ""), "TPanel"},
      {Create<TGroupBox>(*form, ""), "TGroupBox"},
      {Create<TBevel>(*form, ""), "TBevel"},
      {Create<TScrollBox>(*form, ""), "TScrollBox"},
      {Create<TPageControl>(*form, ""), "TPageControl"},
      {Create<TTabSheet>(*form, ""), "TTabSheet"},
      {Create<TToolBar>(*form, ""), "TToolBar"},
      {Create<TMainMenu>(*form, ""), "TMainMenu"},
      {Create<TPopupMenu>(*form, ""), "TPopupMenu"},
      {Create<TMenuItem>(*form, ""), "TMenuItem"},
      {Create<TTimer>(*form, ""), "TTimer"},
      {Create<TImage>(*form, ""), "TImage"},
      {Create<TDateTimePicker>(*form, ""), "TDateTimePicker"},
      {Create<TSpinEdit>(*form, ""), "TSpinEdit"},
      {Create<TOpenDialog>(*form, ""), "TOpenDialog"},
      {Create<TSaveDialog>(*form, ""), "TSaveDialog"},
      {Create<TPrintDialog>(*form, ""), "TPrintDialog"},
      {&Application(), "TApplication"},
  };
  for (const auto& [component, name] : cases) EXPECT_EQ(component->ClassName(), name);
}

TEST_F(Components, UnownedComponentsBelongToTheCaller) {
  Owned<TForm> form = Make<TForm>();
  int created = 0;
  auto* edit = Create<TEdit>(*form, "Edit1");
  edit->SetParent(form.get());
  form->OnCreate = [&](TObject*) { ++created; };
  EXPECT_EQ(Application().ComponentCount(), 0);
  EXPECT_EQ(GetParentForm(edit), form.get());
  form.reset();           // frees the edit too, without a leak under the sanitizers
  EXPECT_EQ(created, 0);  // OnCreate ran before it was set
}

// A form on the stack (or freed by a plain delete) skips BeforeDestruction;
// its destructors cut every link to it while the lists behind them still
// exist, and the controls it owns, freed last, reach nothing of it (memcheck
// runs of this suite show any read of a freed list). A sheet whose page
// control goes first is left without one.
TEST_F(Components, AFormDestroyedWithoutTheDeleterLeavesNoPointerToItself) {
  Owned<TPanel> panel = Make<TPanel>();
  Owned<Listener> partner = Make<Listener>();
  Owned<TTabSheet> loose_sheet = Make<TTabSheet>();
  TComponent* gone = nullptr;
  {
    TForm form;
    gone = &form;
    panel->SetParent(&form);
    auto* edit = Create<TEdit>(form, "Edit1");
    edit->SetParent(panel.get());
    auto* pages = Create<TPageControl>(form, "PageControl1");
    pages->SetParent(&form);
    Create<TTabSheet>(form, "Tab1")->SetPageControl(pages);
    loose_sheet->SetPageControl(pages);
    partner->FreeNotification(&form);
    form.Show();
    ASSERT_EQ(Screen().ActiveForm(), &form);
  }
  EXPECT_EQ(panel->Parent(), nullptr);
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(partner->removed, std::vector<TComponent*>{gone});
  EXPECT_EQ(loose_sheet->PageControl(), nullptr);
  EXPECT_EQ(loose_sheet->Parent(), nullptr);
  EXPECT_TRUE(Screen().ShowingForms().empty());
}

}  // namespace
}  // namespace vcl
