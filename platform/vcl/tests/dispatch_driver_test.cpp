#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

using Dispatch = testing::VclTest;

TForm* FormWithButton(const std::string& form_name, std::function<void()> on_click) {
  auto* form = Create<TForm>(Application(), form_name);
  auto* button = Create<TButton>(*form, "B_Run");
  button->SetParent(form);
  button->OnClick = [on_click](TObject*) { on_click(); };
  return form;
}

TEST_F(Dispatch, AnErrorInAClickHandlerReachesOnExceptionAndTheSilentAbortDoesNot) {
  bool abort = false;
  TForm* form = FormWithButton("F_Click", [&] {
    if (abort) rtl::Abort();
    throw rtl::EDatabaseError("Campo obrigatório");
  });
  form->Show();
  std::vector<std::string> handled;
  Application().OnException = [&](TObject* sender, const rtl::Exception& e) {
    handled.push_back(sender->Name() + " " + e.ClassName() + " " + e.Message());
  };
  Application().Perform(*form, ui::Click("B_Run"));
  abort = true;
  Application().Perform(*form, ui::Click("B_Run"));
  EXPECT_EQ(handled, std::vector<std::string>{"F_Click EDatabaseError Campo obrigatório"});
  // A direct call from code is not a user action: the error propagates.
  EXPECT_THROW(static_cast<TButton*>(form->FindComponent("B_Run"))->Click(), rtl::EAbort);
  EXPECT_TRUE(driver_.Shown().empty());
}

TEST_F(Dispatch, WithoutOnExceptionTheErrorBoxShowsThroughTheDriver) {
  TForm* form = FormWithButton("F_Box", [] { throw rtl::Exception("Falhou"); });
  form->Show();
  driver_.ExpectDialog(DialogKind::MessageBox, "Falhou.");
  Application().Perform(*form, ui::Click("B_Run"));
  ASSERT_EQ(driver_.Shown().size(), 1u);
  EXPECT_EQ(driver_.Shown()[0].LogLine(), "dialog messagebox \"Ostrivel\" \"Falhou.\" [OK] -> OK");
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(Dispatch, PostedMessagesAndTimersRunInTheDispatch) {
  auto* form = Create<TForm>(Application(), "F_Timer");
  auto* timer = Create<TTimer>(*form, "Timer1");
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    ++ticks;
    Application().PostMessage([] { throw rtl::Exception("posted"); });
  };
  std::vector<std::string> handled;
  Application().OnException = [&](TObject* sender, const rtl::Exception& e) {
    handled.push_back(std::string(sender->ClassName()) + " " + e.Message());
  };
  form->Show();
  Application().Perform(*form, ui::Timer("Timer1"));
  timer->SetEnabled(false);
  Application().Perform(*form, ui::Timer("Timer1"));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(handled, std::vector<std::string>{"TApplication posted"});
}

// A parent form that opens a child modally and reads the child's edit.
class ParentForm : public TForm {
 public:
  ParentForm() {
    SetCaption("Pedido");
    auto* open = Create<TButton>(*this, "B_Abre");
    open->SetParent(this);
    open->OnClick = [this](TObject*) { OpenChild(); };
    auto* close = Create<TButton>(*this, "B_Sair");
    close->SetParent(this);
    close->OnClick = [this](TObject*) { Close(); };
  }
  const char* ClassName() const override { return "TF_Pedido"; }
  void OpenChild() {
    auto* child = Create<TForm>(*this, "F_Item");
    child->SetCaption("Item");
    auto* edit = Create<TEdit>(*child, "E_Quantidade");
    edit->SetParent(child);
    auto* ok = Create<TButton>(*child, "B_OK");
    ok->SetParent(child);
    ok->SetModalResult(mrOk);
    ok->OnClick = [child](TObject*) {
      // The button set the modal result before its handler ran.
      if (MessageDlg("Confirma a quantidade?", TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) {
        child->SetModalResult(mrNone);
        rtl::Abort();
      }
    };
    if (child->ShowModal() == mrOk) result = edit->Text();
    child->Release();
  }
  std::string result;
};

TEST_F(Dispatch, TwoNestedModalFormsDrivenFromACppScript) {
  auto* parent = Create<ParentForm>(Application(), "F_Pedido");
  driver_.ExpectForm("TF_Pedido").Click("B_Abre").Click("B_Sair");
  driver_.ExpectForm("F_Item").Type("E_Quantidade", "12").Click("B_OK").Click("B_OK");
  driver_.ExpectDialog(DialogKind::Confirmation, "Confirma a quantidade?").Answer(mrNo);
  driver_.ExpectDialog(DialogKind::Confirmation, "Confirma a quantidade?").Answer(mrYes);
  EXPECT_EQ(parent->ShowModal(), mrCancel);
  EXPECT_EQ(parent->result, "12");
  EXPECT_EQ(parent->FindComponent("F_Item"), nullptr);  // released after the click
  EXPECT_EQ(driver_.Verify(), "");
  std::vector<std::string> lines;
  for (const ShownRecord& r : driver_.Shown()) lines.push_back(r.LogLine());
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "form F_Pedido TF_Pedido \"Pedido\"", "form F_Item TForm \"Item\"",
                "dialog confirmation \"Confirm\" \"Confirma a quantidade?\" [&Yes|&No] -> No",
                "dialog confirmation \"Confirm\" \"Confirma a quantidade?\" [&Yes|&No] -> Yes"}));
}

TEST_F(Dispatch, TwoNestedModalFormsDrivenFromAScriptFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vcl_script_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path script = dir / "pedido.ui";
  std::ofstream(script) << "# the order, then its item\n"
                           "form TF_Pedido\n"
                           "  click B_Abre\n"
                           "  key Esc\n"
                           "  closewindow\n"
                           "form F_Item\n"
                           "  focus E_Quantidade\n"
                           "  type \"7\"\n"
                           "  click B_OK\n"
                           "dialog confirmation \"Confirma a quantidade?\"\n"
                           "  answer Yes\n"
                           "dialog warning \"Nunca\"\n";
  Application().SetDriver(nullptr);
  ::setenv("OSTRIVEL_UI_SCRIPT", script.c_str(), 1);
  ::unsetenv("OSTRIVEL_UI_LOG");
  Application().ResetScriptDriver();
  auto* parent = Create<ParentForm>(Application(), "F_Pedido");
  EXPECT_EQ(parent->ShowModal(), mrCancel);
  EXPECT_EQ(parent->result, "7");
  auto* file_driver = dynamic_cast<ScriptedDriver*>(Application().Driver());
  ASSERT_NE(file_driver, nullptr);
  EXPECT_EQ(file_driver->Verify(), "expected warning dialog \"Nunca\" (line 12) never came\n");
  Application().ResetScriptDriver();
  ::unsetenv("OSTRIVEL_UI_SCRIPT");
  std::ifstream log(dir / "pedido.ui.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str(),
            "form F_Pedido TF_Pedido \"Pedido\"\n"
            "form F_Item TForm \"Item\"\n"
            "dialog confirmation \"Confirm\" \"Confirma a quantidade?\" [&Yes|&No] -> Yes\n"
            "unused warning dialog \"Nunca\" (line 12)\n");
  fs::remove_all(dir);
}

TEST_F(Dispatch, AMessageDialogIsCapturedWithItsTextAndButtons) {
  driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
      .Answer(mrCancel);
  EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation,
                       mbYesNoCancel),
            mrCancel);
  driver_.ExpectDialog(DialogKind::MessageBox, "Categoria não cadastrada!").Answer(IDOK);
  EXPECT_EQ(
      Application().MessageBox("Categoria não cadastrada!", "Atenção", MB_OK | MB_ICONWARNING),
      IDOK);
  ASSERT_EQ(driver_.Shown().size(), 2u);
  EXPECT_EQ(driver_.Shown()[0].buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
  EXPECT_EQ(driver_.Shown()[1].LogLine(),
            "dialog messagebox \"Atenção\" \"Categoria não cadastrada!\" [OK] -> OK");
  EXPECT_EQ(MessageBoxRequest("x", "y", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2).default_result,
            IDNO);
  EXPECT_EQ(MessageBoxRequest("x", "y", MB_ICONWARNING).icon, MessageIcon::Warning);
}

TEST_F(Dispatch, UnexpectedOrMissingFormsAndDialogsFailWithTheirTexts) {
  verify_driver_ = false;
  driver_.ExpectDialog(DialogKind::Warning, "Informe a senha e confirme!");
  try {
    MessageDlg("Senha incorreta", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(),
              "unexpected error dialog \"Error\" \"Senha incorreta\"; expected warning dialog "
              "\"Informe a senha e confirme!\"");
  }
  // The failure passes through a dispatch untouched.
  TForm* form = FormWithButton(
      "F_Dlg", [] { MessageDlg("Outra", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}); });
  form->Show();
  bool handled = false;
  Application().OnException = [&](TObject*, const rtl::Exception&) { handled = true; };
  EXPECT_THROW(Application().Perform(*form, ui::Click("B_Run")), EUiError);
  EXPECT_FALSE(handled);
  EXPECT_EQ(driver_.Verify(),
            "unexpected error dialog \"Error\" \"Senha incorreta\"; expected warning dialog "
            "\"Informe a senha e confirme!\"\n"
            "unexpected information dialog \"Information\" \"Outra\"; expected warning dialog "
            "\"Informe a senha e confirme!\"\n"
            "expected warning dialog \"Informe a senha e confirme!\" never came\n");
}

TEST_F(Dispatch, ScriptMistakesFailLoudly) {
  verify_driver_ = false;
  // An answer the dialog does not offer.
  driver_.ExpectDialog(DialogKind::Information, "Ok").Answer(mrYes);
  EXPECT_THROW(MessageDlg("Ok", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}), EUiError);
  // A modal form left open after its actions, and an action it cannot do.
  auto* form = Create<TForm>(Application(), "F_Open");
  auto* button = Create<TButton>(*form, "B_Off");
  button->SetParent(form);
  button->SetEnabled(false);
  driver_.ExpectForm("F_Open");
  EXPECT_THROW(form->ShowModal(), EUiError);
  EXPECT_FALSE(form->Visible());
  driver_.ExpectForm("F_Open").Click("B_Off");
  EXPECT_THROW(form->ShowModal(), EUiError);
  std::string report = driver_.Verify();
  EXPECT_NE(report.find("has no button for the answer Yes"), std::string::npos) << report;
  EXPECT_NE(report.find("form F_Open (TForm) \"\" is still open after its last scripted action"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("cannot click B_Off (TButton): it is disabled"), std::string::npos)
      << report;
}

TEST_F(Dispatch, MalformedScriptLinesNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"click B_OK\n", "t.ui:1: click outside a form block"},
      {"form F\n  key Ctrl+Nada\n", "t.ui:2: \"Ctrl+Nada\" is not a valid shortcut"},
      {"dialog odd \"x\"\n", "t.ui:1: \"odd\" is not a dialog kind"},
      {"form F\n\n  type \"open\n", "t.ui:3: unterminated quoted text"},
      {"form F\n  jump\n", "t.ui:2: unknown word \"jump\""},
      {"dialog error \"x\"\n  answer Maybe\n", "t.ui:2: \"Maybe\" is not a modal result"}};
  for (const auto& [script, message] : cases) {
    ScriptedDriver d;
    try {
      d.LoadScript(script, "t.ui");
      ADD_FAILURE() << script;
    } catch (const EUiError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST_F(Dispatch, WithoutADriverDialogsFailAtOnceWithKindAndText) {
  Application().SetDriver(nullptr);
  try {
    MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo);
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(),
              "No user interface to show the confirmation dialog \"Deseja excluir registro?\"");
  }
  try {
    Application().MessageBox("Atenção! Esta categoria está desativada!", "Atenção", MB_ICONERROR);
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(),
              "No user interface to show the message box \"Atenção\" \"Atenção! Esta categoria "
              "está desativada!\"");
  }
}

TEST_F(Dispatch, FileAndPrintDialogsAnswerFromTheScript) {
  auto* form = Create<TForm>(Application(), "F_Files");
  auto* open = Create<TOpenDialog>(*form, "OpenDialog1");
  open->SetTitle("Anexar");
  auto* print = Create<TPrintDialog>(*form, "PrintDialog1");
  driver_.ExpectDialog(DialogKind::OpenFile, "Anexar").AnswerFile("/tmp/nota.pdf");
  driver_.ExpectDialog(DialogKind::OpenFile, "Anexar").Answer(mrCancel);
  driver_.ExpectDialog(DialogKind::Print, "").Answer(mrOk);
  EXPECT_TRUE(open->Execute());
  EXPECT_EQ(open->FileName(), "/tmp/nota.pdf");
  EXPECT_FALSE(open->Execute());
  EXPECT_EQ(open->FileName(), "/tmp/nota.pdf");
  EXPECT_TRUE(print->Execute());
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(Dispatch, TheScreenCursorIsObservable) {
  TCursor during = crDefault;
  {
    ScopedCursor wait(crHourGlass);
    during = Screen().Cursor();
  }
  EXPECT_EQ(during, crHourGlass);
  EXPECT_EQ(Screen().Cursor(), crDefault);
  EXPECT_FALSE(Application().HandleAllocated());
  Application().CreateHandle();
  std::intptr_t handle = Application().Handle();
  Application().CreateHandle();
  EXPECT_NE(handle, 0);
  EXPECT_EQ(Application().Handle(), handle);
}

// What a view learns of forms shown and hidden outside ShowModal.
TEST_F(Dispatch, TheDriverHearsOfFormsShownAndHidden) {
  struct Watching : ScriptedDriver {
    std::vector<std::string> seen;
    void FormShown(TCustomForm& form) override { seen.push_back("shown " + form.Name()); }
    void FormHidden(TCustomForm& form) override { seen.push_back("hidden " + form.Name()); }
  } watching;
  ScopedUiDriver scoped(watching);
  auto* a = Create<TForm>(Application(), "F_A");
  a->Show();
  a->Show();  // already showing: nothing new
  a->Hide();
  a->Show();
  a->Close();
  auto* b = Create<TForm>(Application(), "F_B");
  watching.ExpectForm("F_B").Close(mrOk);
  b->ShowModal();  // a modal form is the driver's own: only its hiding is told
  b->Show();
  b->Free();
  EXPECT_EQ(watching.seen,
            (std::vector<std::string>{"shown F_A", "hidden F_A", "shown F_A", "hidden F_A",
                                      "hidden F_B", "shown F_B", "hidden F_B"}));
  EXPECT_EQ(watching.Verify(), "");
}

}  // namespace
}  // namespace vcl

namespace vcl {
namespace {

TEST_F(Dispatch, MouseEventsFollowHoverPressReleaseAndLeave) {
  auto* form = Create<TForm>(Application(), "F_Link");
  auto* link = Create<TLabel>(*form, "L_Link");
  link->SetParent(form);
  auto* hidden = Create<TLabel>(*form, "L_Oculto");
  hidden->SetParent(form);
  hidden->SetVisible(false);
  std::vector<std::string> events;
  link->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  link->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
  link->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
    events.push_back(b == TMouseButton::mbLeft ? "down left" : "down");
  };
  link->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  link->OnClick = [&](TObject*) { events.push_back("click"); };
  driver_.ExpectForm("F_Link").Hover("L_Link").Click("L_Link").Leave("L_Link").Close(mrOk);
  form->ShowModal();
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "down left", "up", "click", "leave"}));
  try {
    hidden->UserHover();
    ADD_FAILURE() << "a hidden control cannot be hovered";
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(), "cannot hover L_Oculto (TLabel): it is not showing");
  }

  // A press whose handler frees the control goes no further.
  link->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { link->Free(); };
  events.clear();
  driver_.ExpectForm("F_Link").Click("L_Link").Close(mrOk);
  form->ShowModal();
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_TRUE(events.empty());
  form->Free();
}

}  // namespace
}  // namespace vcl
