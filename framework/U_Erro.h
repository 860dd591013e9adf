// Unit U_Erro: TF_Erro (global instance F_Erro), the error dialog and the
// library's application exception handler. Translate turns a raw error into
// the user text of the database's error package and shows it here, keeping
// the raw text for the technicians; errors of the accounting-posting
// triggers ("CTB_ONLINE") are recorded, listed in
// TF_ProcessarContabilizacaoInconsistencia and cleared instead; when the
// recording lists none, the raw error takes the ordinary road after the
// clearing, so a failed action is never shown as nothing. The load block
// creates the dialog; DBSync installs Translate.
#pragma once

#include <string>

#include "rtl/exceptions.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_Erro : public vcl::TForm {
 public:
  TF_Erro();
  // The message shown and the technical text.
  std::string ShownText() const override;
  const char* ClassName() const override { return "TF_Erro"; }

  // The application's exception handler.
  void Translate(vcl::TObject* Sender, const rtl::Exception& E);
  // Closes the dialog with the result OK (the button and "Fechar").
  void SpeedButton1Click(vcl::TObject* Sender);
  // Puts the shown and the technical text on the clipboard.
  void Copiarinformaestcnicas1Click(vcl::TObject* Sender);

  vcl::TImage* Image1;
  vcl::TImage* Image2;
  vcl::TSpeedButton* SpeedButton1;
  vcl::TMemo* Memo1;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Copiarinformaestcnicas1;
  vcl::TMenuItem* Fechar1;
  // The raw message of the last translated exception.
  std::string sMensagemTecnica;

 private:
  // The ordinary road: the database's text for `mensagem`, shown modally.
  void MostraTraduzida(const std::string& mensagem);
};

extern TF_Erro* F_Erro;
