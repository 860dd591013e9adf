// Unit U_AutenticaSenha: TF_AutenticaSenha, the dialog that asks for the
// password of an e-mail address. The caller creates it, puts the address
// into edtEmail, shows it modally and then reads Autenticou (true only when
// confirmed), the password in edtSenha and whether to remember it
// (cbGravaSenha). A password of blanks only is refused.
#pragma once

#include "C_Form5.h"
#include "vcl/stdctrls.h"

class TF_AutenticaSenha : public TF_Single_Form5 {
 public:
  TF_AutenticaSenha();
  const char* ClassName() const override { return "TF_AutenticaSenha"; }

  void FormShow(vcl::TObject* Sender) override;
  // "Informe a senha e confirme!" for an empty password, else confirms.
  void B_ConfirmaClick(vcl::TObject* Sender);
  // Closes without confirming.
  void B_SairClick(vcl::TObject* Sender) override;

  static const char* SenhaVazia() { return "Informe a senha e confirme!"; }

  vcl::TLabel* lblEmail;
  vcl::TEdit* edtEmail;
  vcl::TLabel* Label2;
  vcl::TEdit* edtSenha;
  vcl::TCheckBox* cbGravaSenha;
  vcl::TToolButton* B_Confirma;
  bool Autenticou = false;
};
