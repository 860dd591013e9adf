/*
 * Sends one attached file by e-mail with the mail data of the current company and database user.
 * FormShow loads that data into Q_Dados_Empresa, and Envia reads it through Texto and Numero, so
 * the query must be open before OK is pressed. SpeedButton2Click resets the result fields, calls
 * Envia and turns its answer or an exception into one message. Once the mail is out, Envia also
 * writes the password choice back to the user's entity. A problem there travels in
 * MotivoSenhaNaoGuardada instead of the return value.
 */
#include "U_OrdemVendaExportacaoDocumentosEmail.h"

#include "U_AutenticaSenha.h"
#include "mail/postaria.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

namespace {

// The company's mail server and the current user's mail account: the
// company joined to the entity of the employee whose user name is the
// database user, so a user without one gets no row.
constexpr const char* kDadosEmpresa =
    "SELECT /*PRG# 7522*/ E.CODIGO_EMPRESA, E.SMTP HOST_SMTP, E.PORTA PORTA_SMTP,\n"
    "       E.POSSUI_CONEXAO_SEGURA_SSL, E.SMTP HOST_POP3, E.POP3 PORTA_POP3,\n"
    "       E.UTILIZA_AUTENTICACAO_SERVIDOR, E.E_MAIL, E.FONE FONE_EMPRESA,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.ENDERECO || ' ' || E.NUMERO ENDERECO_EMPRESA,\n"
    "       F.NOME NOME_FUNCIONARIO, EN.ID_ENTIDADE, EN.E_MAIL E_MAIL_FUNCIONARIO,\n"
    "       EN.SENHA_AUTENTICACAO_MAIL SENHA_AUTENTICACAO,\n"
    "       EN.GRAVAR_SENHA_AUTENTICACAO_MAIL GRAVAR_SENHA_AUTENTICACAO\n"
    "  FROM NAVIR_FIS.EMPRESA E, NAVIR_RH.FUNCIONARIO F, NAVIR_VEN.ENTIDADE EN\n"
    " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND F.USERNAME = USER\n"
    "   AND EN.ID_ENTIDADE = F.ID_ENTIDADE";

// The flag and the password are written by one statement, so the entity never holds a flag from
// one sending with a password from another.
constexpr const char* kGravaSenha =
    "UPDATE /*PRG# 7522*/ NAVIR_VEN.ENTIDADE\n"
    "   SET GRAVAR_SENHA_AUTENTICACAO_MAIL = :GRAVAR_SENHA_AUTENTICACAO_MAIL,\n"
    "       SENHA_AUTENTICACAO_MAIL = :SENHA_AUTENTICACAO_MAIL\n"
    " WHERE ID_ENTIDADE = :ID_ENTIDADE";

}  // namespace

TF_OrdemVendaExportacaoDocumentosEmail::TF_OrdemVendaExportacaoDocumentosEmail(
    db::TDataSet& Empresa)
    : empresa_(Empresa) {
  SetCaption("Detalhes  do E-Mail");
  Q_Dados_Empresa = std::make_unique<db::TQuery>();
  Q_Dados_Empresa->SetName("Q_Dados_Empresa");
  Q_Dados_Empresa->SetDatabaseName("Data_Base");
  Q_Dados_Empresa->SQL().SetText(kDadosEmpresa);
  int topo = 40;
  // Builds one label and control row at the shared `topo`, then moves `topo` below it. A control
  // 21 high placed at 40 puts the next row at 69, so the order of the calls is the order on screen
  // and the final `topo` gives the form's height.
  auto campo = [&](const char* rotulo, const char* legenda, auto* controle, int altura) {
    auto* label = vcl::Create<vcl::TLabel>(*this, rotulo);
    label->SetParent(this);
    label->SetCaption(legenda);
    label->SetBounds(8, topo, 80, 16);
    controle->SetParent(this);
    controle->SetBounds(96, topo, 400, altura);
    topo += altura + 8;
    return label;
  };
  Edit1 = vcl::Create<vcl::TEdit>(*this, "Edit1");
  Edit1->SetCharCase(vcl::TEditCharCase::ecLowerCase);
  Label1 = campo("Label1", "Destinatário", Edit1, 21);
  Edit2 = vcl::Create<vcl::TEdit>(*this, "Edit2");
  Label2 = campo("Label2", "Assunto", Edit2, 21);
  Memo1 = vcl::Create<vcl::TMemo>(*this, "Memo1");
  Label3 = campo("Label3", "Corpo", Memo1, 160);
  SetWidth(520);
  SetHeight(topo + 40);
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

void TF_OrdemVendaExportacaoDocumentosEmail::FormShow(vcl::TObject*) {
  Q_Dados_Empresa->Close();
  Q_Dados_Empresa->ParamByName("CODIGO_EMPRESA")
      .SetValue(empresa_.FieldByName("CODIGO_EMPRESA").Value());
  Q_Dados_Empresa->Open();
  // The body starts empty on each show, while the recipient and subject are left as they are.
  Memo1->Lines().Clear();
}

std::string TF_OrdemVendaExportacaoDocumentosEmail::Texto(const char* coluna) const {
  const db::TField& f = Q_Dados_Empresa->FieldByName(coluna);
  return f.IsNull() ? std::string() : f.AsString();
}

// A null column counts as 0, so an unset authentication or password flag reads as "no".
int TF_OrdemVendaExportacaoDocumentosEmail::Numero(const char* coluna) const {
  const db::TField& f = Q_Dados_Empresa->FieldByName(coluna);
  return f.IsNull() ? 0 : f.AsInteger();
}

// Works in a fixed order: stored choice, password dialog if the server wants one, sending, then
// the entity. A false return or an exception before the sending succeeds leaves the entity
// untouched.
bool TF_OrdemVendaExportacaoDocumentosEmail::Envia() {
  GravaSenha = Numero("GRAVAR_SENHA_AUTENTICACAO") == 1;
  Senha = mail::DecryptPassword(Texto("SENHA_AUTENTICACAO"));
  const std::string e_mail = Texto("E_MAIL_FUNCIONARIO");
  const int autenticacao = Numero("UTILIZA_AUTENTICACAO_SERVIDOR");
  if (autenticacao == 1) {
    vcl::Owned<TF_AutenticaSenha> dialogo = vcl::Make<TF_AutenticaSenha>();
    dialogo->edtEmail->SetText(e_mail);
    dialogo->cbGravaSenha->SetChecked(GravaSenha);
    // The stored password is filled in just when the entity says to keep it; otherwise the user
    // types it.
    if (dialogo->cbGravaSenha->Checked()) dialogo->edtSenha->SetText(Senha);
    dialogo->Autenticou = false;
    dialogo->ShowModal();
    if (!dialogo->Autenticou) return false;
    GravaSenha = dialogo->cbGravaSenha->Checked();
    Senha = dialogo->edtSenha->Text();
  } else {
    // Without authentication there is no password to keep, so after the sending the update clears
    // whatever the entity held.
    GravaSenha = false;
  }
  ++Tentativas_conexao;
  assunto = Edit2->Text();
  Corpo = Memo1->Text();
  const int resposta =
      mail::Send(Texto("HOST_POP3"), Numero("PORTA_POP3"), e_mail, Senha, Texto("HOST_SMTP"),
                 Numero("PORTA_SMTP"), e_mail, Senha, e_mail, "", Edit1->Text(), assunto, arquivo,
                 Corpo, autenticacao, Numero("POSSUI_CONEXAO_SEGURA_SSL"), "text/plain", 0, 1);
  if (resposta != mail::kSent) return false;
  Enviou = true;
  // The mail went: what follows can only fail to keep the password, and
  // says so (SenhaNaoGuardada) without calling the sending a failure.
  try {
    // A password that cannot be kept is not kept: the entity then says so.
    std::string guardada;
    if (GravaSenha) {
      try {
        guardada = mail::EncryptPassword(Senha);
      } catch (const rtl::Exception& e) {
        MotivoSenhaNaoGuardada = e.what();
      }
    }
    db::TQuery grava;
    grava.SetDatabaseName("Data_Base");
    grava.SQL().SetText(kGravaSenha);
    // The flag follows the encrypted text and not the user's tick: an empty result, whether from
    // no wish to keep it or from a failed encryption, stores 0 with an empty password.
    grava.ParamByName("GRAVAR_SENHA_AUTENTICACAO_MAIL").SetAsInteger(guardada.empty() ? 0 : 1);
    grava.ParamByName("SENHA_AUTENTICACAO_MAIL").SetAsString(guardada);
    grava.ParamByName("ID_ENTIDADE").SetValue(Q_Dados_Empresa->FieldByName("ID_ENTIDADE").Value());
    grava.ExecSQL();
  } catch (const std::exception& e) {
    // A failed update replaces an earlier encryption reason, so the warning names the last
    // problem.
    MotivoSenhaNaoGuardada = e.what();
  }
  return true;
}

void TF_OrdemVendaExportacaoDocumentosEmail::SpeedButton2Click(vcl::TObject* Sender) {
  TFilter5::SpeedButton2Click(Sender);
  // Results of an earlier press are cleared first, so that an old reason cannot show up as a
  // warning after this sending.
  Tentativas_conexao = 0;
  Enviou = false;
  MotivoSenhaNaoGuardada.clear();
  bool enviado = false;
  try {
    enviado = Envia();
  } catch (const std::exception&) {
    enviado = false;  // whatever failed, the user sees one message
  }
  if (!enviado) {
    vcl::MessageDlg(ProblemasNoEnvio(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    // EAbort is the silent exception: it stops the click handling without a second message after
    // the one just shown.
    throw rtl::EAbort();
  }
  vcl::MessageDlg(EnviadoComSucesso(), vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
  if (!MotivoSenhaNaoGuardada.empty()) {
    vcl::MessageDlg(std::string(SenhaNaoGuardada()) + "\n" + MotivoSenhaNaoGuardada,
                    vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
  }
}
