#include "U_AutenticaSenha.h"

#include "rtl/text.h"
#include "vcl/dialogs.h"

TF_AutenticaSenha::TF_AutenticaSenha() {
  SetCaption("Autenticação da Senha de Email");
  B_Sair->SetCaption("C&ancelar");
  B_Sair->SetHint("Fechar a tela cancelando o processo");
  B_Confirma = NovoBotao("B_Confirma", "&Confirmar", "Confirmar a Senha",
                         [this](vcl::TObject* s) { B_ConfirmaClick(s); });
  auto rotulo = [this](std::string_view name, std::string caption) {
    auto* label = vcl::Create<vcl::TLabel>(*this, name);
    label->SetParent(this);
    label->SetCaption(std::move(caption));
    return label;
  };
  lblEmail = rotulo("lblEmail", "Email");
  edtEmail = vcl::Create<vcl::TEdit>(*this, "edtEmail");
  edtEmail->SetParent(this);
  edtEmail->SetEnabled(false);
  Label2 = rotulo("Label2", "Senha");
  edtSenha = vcl::Create<vcl::TEdit>(*this, "edtSenha");
  edtSenha->SetParent(this);
  edtSenha->SetPasswordChar(U'*');
  cbGravaSenha = vcl::Create<vcl::TCheckBox>(*this, "cbGravaSenha");
  cbGravaSenha->SetParent(this);
  cbGravaSenha->SetCaption("Lembrar Senha");
}

void TF_AutenticaSenha::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  B_Sair->SetLeft(70);
}

void TF_AutenticaSenha::B_ConfirmaClick(vcl::TObject*) {
  if (rtl::Trim(edtSenha->Text()).empty()) {
    vcl::MessageDlg(SenhaVazia(), vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    edtSenha->SetFocus();
    return;
  }
  Autenticou = true;
  Close();
}

void TF_AutenticaSenha::B_SairClick(vcl::TObject*) {
  Autenticou = false;
  Close();
}
