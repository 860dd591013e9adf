// Unit U_OrdemVendaExportacaoDocumentosEmail: TF_OrdemVendaExportacaoDocumentosEmail,
// the OK/Cancel dialog that sends one produced document as the attachment of
// an e-mail through postaria. The documents form creates it for each
// document, owned by itself, with the order list's company dataset (whose
// current row names the company), sets `arquivo` and shows it modally. OK
// asks for the user's mail password when the company's server requires
// authentication, sends, and then keeps the password (encrypted) or clears
// it in the user's entity; every failure to send shows one message and
// changes nothing. A sent mail whose password cannot be kept is a success
// followed by a warning that names the reason; nothing is kept then.
#pragma once

#include <memory>
#include <string>

#include "C_Filter5.h"
#include "db/query.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDocumentosEmail : public TFilter5 {
 public:
  // `Empresa` is the order list's company dataset; the dialog reads its
  // current CODIGO_EMPRESA on every show and does not own it.
  explicit TF_OrdemVendaExportacaoDocumentosEmail(db::TDataSet& Empresa);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDocumentosEmail"; }

  void FormShow(vcl::TObject* Sender);
  // The base OK step, then the sending; the dialog closes either way.
  void SpeedButton2Click(vcl::TObject* Sender) override;

  static const char* EnviadoComSucesso() { return "E-mail enviado com sucesso..."; }
  static const char* ProblemasNoEnvio() { return "Problemas no envio do e-mail..."; }
  // Shown after the success when the mail went but the password could not
  // be kept, with the reason on the next line.
  static const char* SenhaNaoGuardada() {
    return "O e-mail foi enviado, mas a senha não pôde ser guardada para o próximo envio:";
  }

  std::unique_ptr<db::TQuery> Q_Dados_Empresa;
  vcl::TLabel* Label1;
  vcl::TEdit* Edit1;  // "Destinatário", in lower case
  vcl::TLabel* Label2;
  vcl::TEdit* Edit2;  // "Assunto"
  vcl::TLabel* Label3;
  vcl::TMemo* Memo1;  // "Corpo"

  std::string arquivo;  // the attachment's path
  std::string assunto;
  std::string Corpo;
  std::string Senha;
  bool GravaSenha = false;
  bool Enviou = false;
  // Why the password was not kept after a sent mail; "" when it was (or was
  // not to be).
  std::string MotivoSenhaNaoGuardada;
  int Tentativas_conexao = 0;

 private:
  // Steps 2.3 to 2.7: false when the password dialog is cancelled or
  // postaria does not answer 1; errors pass on.
  bool Envia();
  std::string Texto(const char* coluna) const;
  int Numero(const char* coluna) const;

  db::TDataSet& empresa_;
};
