#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "detail/consulta.h"
#include "os/clipboard.h"
#include "rtl/string_list.h"
#include "rtl/text.h"
#include "vcl/dump.h"

using framework::detail::NovaConsulta;

TF_Erro* F_Erro = nullptr;

namespace {

void ExecutaBloco(const std::string& bloco) { NovaConsulta({bloco})->ExecSQL(); }

// Records, lists and clears the accounting inconsistencies; true when the
// recording listed any. The form is released and the clearing block runs
// whatever happened while listing them.
bool TrataInconsistenciaContabil() {
  ExecutaBloco("BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  TF_ProcessarContabilizacaoInconsistencia* form = nullptr;
  bool listadas = false;
  auto limpa = [&form] {
    if (form != nullptr) form->Release();
    ExecutaBloco(
        "BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
        "NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  };
  try {
    form = vcl::Create<TF_ProcessarContabilizacaoInconsistencia>(vcl::Application(), "");
    form->Q_Inconsistencia->Close();
    form->Q_Inconsistencia->Open();
    listadas = !form->Q_Inconsistencia->IsEmpty();
    if (listadas) form->ShowModal();
  } catch (...) {
    limpa();
    throw;
  }
  limpa();
  return listadas;
}

}  // namespace

TF_Erro::TF_Erro() {
  SetCaption("Mensagem");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poScreenCenter);
  Image1 = vcl::Create<vcl::TImage>(*this, "Image1");
  Image1->SetParent(this);
  Image2 = vcl::Create<vcl::TImage>(*this, "Image2");
  Image2->SetParent(this);
  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Copiarinformaestcnicas1 = vcl::NewMenuItem(*this, "Copiarinformaestcnicas1", PopupMenu1->Items(),
                                             "Copiar informações técnicas");
  Copiarinformaestcnicas1->OnClick = [this](vcl::TObject* s) { Copiarinformaestcnicas1Click(s); };
  Fechar1 = vcl::NewMenuItem(*this, "Fechar1", PopupMenu1->Items(), "Fechar", "Enter");
  Fechar1->OnClick = [this](vcl::TObject* s) { SpeedButton1Click(s); };
  Memo1 = vcl::Create<vcl::TMemo>(*this, "Memo1");
  Memo1->SetParent(this);
  Memo1->SetReadOnly(true);
  Memo1->SetTabStop(true);
  Memo1->SetPopupMenu(PopupMenu1);
  SpeedButton1 = vcl::Create<vcl::TSpeedButton>(*this, "SpeedButton1");
  SpeedButton1->SetParent(this);
  SpeedButton1->SetCaption("&OK");
  SpeedButton1->OnClick = [this](vcl::TObject* s) { SpeedButton1Click(s); };
}

void TF_Erro::Translate(vcl::TObject*, const rtl::Exception& E) {
  // An accounting error whose recording lists nothing would end the user's
  // action without a word: it is shown as any other error instead.
  if (rtl::Pos("CTB_ONLINE", E.Message()) > 0 && TrataInconsistenciaContabil()) return;
  MostraTraduzida(E.Message());
}

namespace {

// ORA-03113 (the connection ended under a call), ORA-12609 (the server
// stopped answering and the connection was given up) or ORA-03114 (a call
// on a connection already lost).
bool ConexaoPerdida(const std::string& mensagem) {
  return rtl::Pos("ORA-03113", mensagem) > 0 || rtl::Pos("ORA-03114", mensagem) > 0 ||
         rtl::Pos("ORA-12609", mensagem) > 0;
}

}  // namespace

void TF_Erro::MostraTraduzida(const std::string& mensagem_tecnica) {
  sMensagemTecnica = mensagem_tecnica;
  std::string mensagem;
  try {
    auto q = NovaConsulta({"select navir.pkg_erro.mensagem_erro(:1) mensagem from dual"});
    q->ParamByName("1").SetAsString(mensagem_tecnica);
    q->Open();
    mensagem = q->FieldByName("mensagem").AsString();
  } catch (const rtl::Exception& e) {
    // With the connection to the database lost nothing can translate: the
    // dialog says the error as it came, so that the user learns it and the
    // forms stay. Any other failure of the translation leaves the handler.
    if (!ConexaoPerdida(e.Message())) throw;
    mensagem = mensagem_tecnica;
  }
  Memo1->SetText(mensagem);
  ShowModal();
}

std::string TF_Erro::ShownText() const {
  return "saying " + vcl::QuoteText(Memo1->Text()) + ", technical text " +
         vcl::QuoteText(sMensagemTecnica);
}

void TF_Erro::SpeedButton1Click(vcl::TObject*) { SetModalResult(vcl::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(vcl::TObject*) {
  rtl::TStringList linhas;
  linhas.Add("****** Mensagem Exibida ******");
  linhas.Add(Memo1->Text());
  linhas.Add("");
  linhas.Add("****** Mensagem Técnica ******");
  linhas.Add(sMensagemTecnica);
  os::Clipboard().SetAsText(linhas.Text());
}
