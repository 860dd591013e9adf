// Unit U_ImpressaoEtiquetasMensagem: TF_ImpressaoEtiquetasMensagem, the
// borderless message form of the label screens. It shows a text in the
// lowered panel's caption or in the word-wrapped label, with the buttons its
// caller leaves visible ("&Sim", "&Não", "&OK"; Escape answers "&Não"), and
// sounds the error sound every time it is shown: the file "Erro.wav" beside
// the program when it exists (played by PlayerErro, whose errors are
// ignored), otherwise the default beep. `resultado` keeps the button's
// answer (6 Sim, 7 Não, 1 OK). The reading dialog creates one per show,
// owned by the application.
#pragma once

#include <string>

#include "os/vcl_comport.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_ImpressaoEtiquetasMensagem : public vcl::TForm {
 public:
  TF_ImpressaoEtiquetasMensagem();
  const char* ClassName() const override { return "TF_ImpressaoEtiquetasMensagem"; }

  void FormShow(vcl::TObject* Sender);
  void B_SimClick(vcl::TObject* Sender);
  void B_NaoClick(vcl::TObject* Sender);
  void B_OKClick(vcl::TObject* Sender);

  // The error sound's file: "Erro.wav" in the program's folder.
  static std::string ArquivoSomErro();

  vcl::TPanel* Panel1;
  vcl::TLabel* Label1;
  vcl::TButton* B_Sim;
  vcl::TButton* B_Nao;
  vcl::TButton* B_OK;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Nao1;  // hidden; Escape
  os::TMediaPlayer* PlayerErro;

  int resultado = 0;
};
