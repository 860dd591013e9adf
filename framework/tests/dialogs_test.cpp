// The OK/Cancel dialog base and the password dialog.
#include "C_Filter5.h"
#include "U_AutenticaSenha.h"
#include "vcl/dbgrids.h"
#include "vcl_test_support.h"

namespace {

class DialogsTest : public vcl::testing::VclTest {};

// A dialog with a field whose exit handler refuses while `recusa` is set.
struct Filtro {
  // The flag is captured by reference, so a test can flip it in the middle of a script; it has to
  // outlive the form's use. The application owns the form and the form its controls, so the
  // pointers kept here own nothing.
  explicit Filtro(bool& recusa) {
    form = vcl::Create<TFilter5>(vcl::Application(), "F_Filtro");
    campo = vcl::Create<vcl::TEdit>(*form, "Campo");
    campo->SetParent(form);
    campo->OnExit = [&recusa](vcl::TObject*) {
      if (recusa) throw rtl::Exception("Campo inválido");
    };
    outro = vcl::Create<vcl::TEdit>(*form, "Outro");
    outro->SetParent(form);
    grade = vcl::Create<vcl::TDBGrid>(*form, "Grade");
    grade->SetParent(form);
    // Three columns give the selected index the range 0 to 2, enough to see it wrap.
    for (const char* coluna : {"A", "B", "C"}) grade->Columns().Add(coluna);
  }
  TFilter5* form;
  vcl::TEdit* campo;
  vcl::TEdit* outro;
  vcl::TDBGrid* grade;
};

// The script is queued first and played by ShowModal. The first OK meets the refusing exit
// handler, so the form stays open with no modal result and the focus in Campo; after the flag is
// cleared, the second OK closes it.
TEST_F(DialogsTest, FilterStaysOpenWhenTheExitHandlerFailsOnOK) {
  bool recusa = true;
  Filtro f(recusa);
  EXPECT_EQ(f.form->ToolBar1->ButtonWidth(), 67);
  EXPECT_EQ(f.form->ToolBar1->ButtonHeight(), 25);
  EXPECT_EQ(f.form->SpeedButton2->Caption(), "&OK");
  EXPECT_EQ(f.form->SpeedButton1->Caption(), "&Cancela");
  driver_.ExpectForm("F_Filtro")
      .Focus("Campo")
      .Click("SpeedButton2")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.ModalResult(), vcl::mrNone);
        EXPECT_EQ(form.ActiveControl(), f.campo);
        recusa = false;
      })
      .Click("SpeedButton2");
  // Raised as "Campo inválido", shown with a full stop added. One box is expected, for the first
  // click alone.
  driver_.ExpectDialog(vcl::DialogKind::MessageBox, "Campo inválido.").Answer(vcl::mrOk);
  EXPECT_EQ(f.form->ShowModal(), vcl::mrOk);

  driver_.ExpectForm("F_Filtro").Focus("Outro").Click("SpeedButton1");
  EXPECT_EQ(f.form->ShowModal(), vcl::mrCancel);
}

// Unlike OK, a refused Enter raises no message box, so no dialog is queued here.
TEST_F(DialogsTest, FilterEnterMovesOnQuietlyAndWrapsTheGridColumns) {
  bool recusa = true;
  Filtro f(recusa);
  std::vector<std::string> focos;
  std::vector<int> colunas;
  auto nota = [&](vcl::TCustomForm& form) { focos.push_back(form.ActiveControl()->Name()); };
  auto coluna = [&](vcl::TCustomForm&) { colunas.push_back(f.grade->SelectedIndex()); };
  driver_.ExpectForm("F_Filtro")
      .Focus("Campo")
      .Key("Enter")  // refused by the exit handler: no error shows
      .Run(nota)
      .Run([&](vcl::TCustomForm&) { recusa = false; })
      .Key("Enter")
      .Run(nota)
      .Focus("Grade")
      .Key("Enter")
      .Run(coluna)
      .Key("Enter")
      .Run(coluna)
      .Key("Enter")
      .Run(coluna)
      .Close(vcl::mrCancel);
  f.form->ShowModal();
  // The first Enter is refused and leaves the focus in Campo; the second, with the flag cleared,
  // reaches Outro.
  EXPECT_EQ(focos, (std::vector<std::string>{"Campo", "Outro"}));
  // From column 0, three Enters select 1, 2 and then 0 again.
  EXPECT_EQ(colunas, (std::vector<int>{1, 2, 0}));
}

TEST_F(DialogsTest, PasswordDialog) {
  auto* form = vcl::Create<TF_AutenticaSenha>(vcl::Application(), "F_AutenticaSenha");
  form->edtEmail->SetText("vendas@frigorifico.com.br");
  EXPECT_EQ(form->Caption(), "Autenticação da Senha de Email");
  EXPECT_FALSE(form->edtEmail->Enabled());
  EXPECT_EQ(form->edtSenha->PasswordChar(), U'*');
  EXPECT_EQ(form->B_Sair->Caption(), "C&ancelar");
  EXPECT_EQ(form->B_Sair->Hint(), "Fechar a tela cancelando o processo");
  EXPECT_EQ(form->B_Confirma->Hint(), "Confirmar a Senha");

  // Blanks only: refused, the focus back in the password.
  driver_.ExpectForm("F_AutenticaSenha")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(form->B_Sair->Left(), 70); })
      .Type("edtSenha", "   ")
      .Focus("cbGravaSenha")
      .Click("B_Confirma")
      .Run([&](vcl::TCustomForm& f) {
        // The refusal must bring the focus back from cbGravaSenha, since the next Type names no
        // control and goes to the active one.
        EXPECT_EQ(f.ActiveControl(), form->edtSenha);
        EXPECT_FALSE(form->Autenticou);
      })
      .Type(" s3nha")
      .Click("cbGravaSenha")
      .Click("B_Confirma");
  // Queued after the form's script but answered during it, at the first click on B_Confirma.
  driver_.ExpectDialog(vcl::DialogKind::Information, TF_AutenticaSenha::SenhaVazia())
      .Answer(vcl::mrOk);
  form->ShowModal();
  EXPECT_TRUE(form->Autenticou);
  EXPECT_EQ(form->edtSenha->Text(), " s3nha");  // typed over the selected blanks
  EXPECT_TRUE(form->cbGravaSenha->Checked());
  // Compared with the literal text because the dialog expectation above takes its text from the
  // same function and would follow any change to it.
  EXPECT_EQ(std::string(TF_AutenticaSenha::SenhaVazia()), "Informe a senha e confirme!");

  // Shows the same form again: the Autenticou left true by the first run has to be false after
  // Esc.
  driver_.ExpectForm("F_AutenticaSenha").Key("Esc");
  form->ShowModal();
  EXPECT_FALSE(form->Autenticou);
}

}  // namespace
