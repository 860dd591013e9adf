/*
 * Builds the message form in code and turns each button into an answer for the caller. The
 * constructor creates the controls with empty texts and wires the handlers; FormShow then makes
 * the sound on each showing, and a click handler stores resultado and sets the modal result that
 * ends the dialog. Sim and OK both end with mrOk, so resultado is what tells them apart, and it
 * stays 0 until a button or Escape answers.
 */
#include "U_ImpressaoEtiquetasMensagem.h"

#include <unistd.h>

#include "os/system.h"

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem() {
  SetBorderStyle(vcl::TFormBorderStyle::bsNone);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetBounds(0, 0, 460, 220);
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetBevelOuter(vcl::TBevelCut::bvLowered);
  Panel1->SetBounds(8, 8, 444, 160);
  Panel1->SetCaption("");
  Label1 = vcl::Create<vcl::TLabel>(*this, "Label1");
  Label1->SetParent(Panel1);
  Label1->SetAlignment(vcl::TAlignment::taCenter);
  Label1->SetWordWrap(true);
  Label1->SetBounds(8, 8, 428, 144);
  Label1->SetCaption("");
  auto botao = [this](const char* nome, const char* legenda, int esquerda,
                      void (TF_ImpressaoEtiquetasMensagem::*clique)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TButton>(*this, nome);
    b->SetParent(this);
    b->SetCaption(legenda);
    b->SetBounds(esquerda, 178, 90, 30);
    b->OnClick = [this, clique](vcl::TObject* s) { (this->*clique)(s); };
    return b;
  };
  B_Sim = botao("B_Sim", "&Sim", 88, &TF_ImpressaoEtiquetasMensagem::B_SimClick);
  B_Nao = botao("B_Nao", "&Não", 185, &TF_ImpressaoEtiquetasMensagem::B_NaoClick);
  B_OK = botao("B_OK", "&OK", 282, &TF_ImpressaoEtiquetasMensagem::B_OKClick);
  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  // The item is there for its Esc shortcut: it calls the same handler as B_Nao, so Escape also
  // gives 7 and mrCancel.
  Nao1 = vcl::NewMenuItem(*this, "Nao1", PopupMenu1->Items(), "Não", "Esc");
  Nao1->OnClick = [this](vcl::TObject* s) { B_NaoClick(s); };
  Nao1->SetVisible(false);
  SetPopupMenu(PopupMenu1);
  PlayerErro = vcl::Create<os::TMediaPlayer>(*this, "PlayerErro");
  PlayerErro->SetVisible(false);
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

std::string TF_ImpressaoEtiquetasMensagem::ArquivoSomErro() {
  // The name is appended directly, so the folder must come with its trailing separator.
  return os::ExecutableFolder() + "Erro.wav";
}

void TF_ImpressaoEtiquetasMensagem::FormShow(vcl::TObject*) {
  const std::string arquivo = ArquivoSomErro();
  // Only existence is tested: a file that is there but cannot be played ends in the catch, without
  // the beep.
  if (access(arquivo.c_str(), F_OK) == 0) {
    try {
      PlayerErro->SetFileName(arquivo);
      PlayerErro->Open();
      PlayerErro->Play();
    } catch (...) {
      // No player or no sound device: the message shows without sound.
    }
  } else {
    vcl::Application().Beep();
  }
}

void TF_ImpressaoEtiquetasMensagem::B_SimClick(vcl::TObject*) {
  resultado = 6;
  SetModalResult(vcl::mrOk);
}

void TF_ImpressaoEtiquetasMensagem::B_NaoClick(vcl::TObject*) {
  resultado = 7;
  SetModalResult(vcl::mrCancel);
}

void TF_ImpressaoEtiquetasMensagem::B_OKClick(vcl::TObject*) {
  resultado = 1;
  SetModalResult(vcl::mrOk);
}
