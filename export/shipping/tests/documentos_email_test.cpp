// The e-mail dialog in the library's session on the demo database (company
// 1 with the server's authentication, company 2 without; the host's user is
// employee 4001 with entity 4001), sending to a local SMTP sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "U_AutenticaSenha.h"
#include "U_OrdemVendaExportacaoDocumentosEmail.h"
#include "fixture.h"
#include "mail/postaria.h"
#include "rtl/config.h"
#include "rtl/utf8.h"
#include "sessao_fixture.h"
#include "smtp_sink.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntidade =
    "SELECT GRAVAR_SENHA_AUTENTICACAO_MAIL, SENHA_AUTENTICACAO_MAIL FROM NAVIR_VEN.ENTIDADE"
    " WHERE ID_ENTIDADE = 4001";

class DocumentosEmailTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    dir_ = fs::path(database::testing::TestDirectory()) / "email";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    anexo_ = (dir_ / "Invoice 12.pdf").string();
    std::ofstream(anexo_, std::ios::binary) << std::string("%PDF-1.4\n\x00\xff\x10 fim", 18);
    empresa_.SetDatabaseName("Data_Base");
    empresa_.SQL().SetText(
        "SELECT CODIGO_EMPRESA FROM NAVIR_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  }
  void TearDown() override {
    if (form_ != nullptr) vcl::Application().RemoveComponent(form_);
    sink_.reset();
    SessaoTest::TearDown();
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }

  // The sink (with AUTH when `senha` is set), the companies' server on it,
  // and the dialog on the list's current company `empresa`.
  void Prepara(int empresa, const std::string& senha = "") {
    mail::testing::SinkOptions options;
    options.password = senha;
    options.require_auth = !senha.empty();
    sink_ = std::make_unique<mail::testing::SmtpSink>((dir_ / "sink").string(), options);
    Exec("UPDATE NAVIR_FIS.EMPRESA SET SMTP = '127.0.0.1', PORTA = " +
         std::to_string(sink_->Port()) + " WHERE CODIGO_EMPRESA IN (1, 2)");
    empresa_.Close();
    empresa_.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    empresa_.Open();
    form_ = vcl::Create<TF_OrdemVendaExportacaoDocumentosEmail>(
        vcl::Application(), "F_OrdemVendaExportacaoDocumentosEmail", empresa_);
    form_->arquivo = anexo_;
  }
  // A stored password for the user's entity, kept (1) or not (0).
  void GuardaSenha(const std::string& senha, int gravar) {
    Exec("UPDATE NAVIR_VEN.ENTIDADE SET GRAVAR_SENHA_AUTENTICACAO_MAIL = " +
         std::to_string(gravar) + ", SENHA_AUTENTICACAO_MAIL = '" + mail::EncryptPassword(senha) +
         "' WHERE ID_ENTIDADE = 4001");
  }
  vcl::ScriptedDriver::Expectation& Dialogo() {
    return driver_.ExpectForm("F_OrdemVendaExportacaoDocumentosEmail");
  }
  vcl::ScriptedDriver::Expectation& Senha() { return driver_.ExpectForm("TF_AutenticaSenha"); }
  static TF_AutenticaSenha& S(vcl::TCustomForm& f) { return dynamic_cast<TF_AutenticaSenha&>(f); }
  void Sucesso() {
    driver_
        .ExpectDialog(vcl::DialogKind::Information,
                      TF_OrdemVendaExportacaoDocumentosEmail::EnviadoComSucesso())
        .Answer(vcl::mrOk);
  }
  void Falha() {
    driver_
        .ExpectDialog(vcl::DialogKind::Error,
                      TF_OrdemVendaExportacaoDocumentosEmail::ProblemasNoEnvio())
        .Answer(vcl::mrOk);
  }
  std::vector<mail::testing::Received> Recebidas() {
    sink_->Stop();
    return sink_->Messages();
  }

  fs::path dir_;
  std::string anexo_;
  db::TQuery empresa_;
  std::unique_ptr<mail::testing::SmtpSink> sink_;
  TF_OrdemVendaExportacaoDocumentosEmail* form_ = nullptr;
};

TEST_F(DocumentosEmailTest, SendsInLowerCaseWithTheSubjectCutAndTheBodyWhole) {
  Prepara(1, "Senha-1");
  EXPECT_EQ(form_->Caption(), "Detalhes  do E-Mail");
  form_->Memo1->SetText("de um envio anterior");
  std::string assunto;
  for (int i = 0; i < 30; ++i) assunto += "Exportação" + std::to_string(i % 10);  // 330
  std::string corpo;
  for (int i = 0; i < 40; ++i) corpo += "Linha de texto número " + std::to_string(i) + " ";
  Dialogo()
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(form_->Memo1->Text(), ""); })
      .Type("Edit1", "EXPORT@Cliente.com")
      .Type("Edit2", assunto)
      .Type("Memo1", corpo)
      .Click("SpeedButton2");
  Senha()
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(S(f).Owner(), nullptr);
        EXPECT_EQ(S(f).edtEmail->Text(), "operador.exportacao@frigorifico.com.br");
        EXPECT_FALSE(S(f).cbGravaSenha->Checked());
        EXPECT_EQ(S(f).edtSenha->Text(), "");
      })
      .Type("edtSenha", "Senha-1")
      .Click("B_Confirma");
  Sucesso();
  EXPECT_EQ(form_->ShowModal(), vcl::mrOk);
  EXPECT_TRUE(form_->Enviou);
  EXPECT_EQ(form_->Tentativas_conexao, 1);

  const auto recebidas = Recebidas();
  ASSERT_EQ(recebidas.size(), 1u);
  const mail::testing::Received& m = recebidas[0];
  EXPECT_EQ(m.envelope_to, std::vector<std::string>{"export@cliente.com"});
  EXPECT_EQ(m.envelope_from, "operador.exportacao@frigorifico.com.br");
  EXPECT_EQ(m.subject, rtl::Utf8Substr(assunto, 0, 255));
  EXPECT_EQ(m.body, corpo);
  EXPECT_GT(rtl::Utf8Length(m.body), 255u);
  EXPECT_EQ(m.attachment_name, "Invoice 12.pdf");
  EXPECT_EQ(m.attachment, std::string("%PDF-1.4\n\x00\xff\x10 fim", 18));
  EXPECT_EQ(m.auth_password, "Senha-1");
  // "Lembrar Senha" unchecked: nothing kept.
  EXPECT_EQ(Linha(kEntidade), "0||");
}

TEST_F(DocumentosEmailTest, AStoredPasswordIsOfferedAndKeptEncryptedOrCleared) {
  GuardaSenha("Antiga-1", 1);
  Prepara(1, "Nova-2");
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
  Senha()
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_TRUE(S(f).cbGravaSenha->Checked());
        EXPECT_EQ(S(f).edtSenha->Text(), "Antiga-1");
        S(f).edtSenha->SetText("");
      })
      .Type("edtSenha", "Nova-2")
      .Click("B_Confirma");
  Sucesso();
  form_->ShowModal();
  const std::string gravada =
      Value("SELECT SENHA_AUTENTICACAO_MAIL FROM NAVIR_VEN.ENTIDADE WHERE ID_ENTIDADE = 4001");
  EXPECT_EQ(Value("SELECT GRAVAR_SENHA_AUTENTICACAO_MAIL FROM NAVIR_VEN.ENTIDADE"
                  " WHERE ID_ENTIDADE = 4001"),
            "1");
  EXPECT_EQ(gravada.find("Nova-2"), std::string::npos);
  EXPECT_EQ(mail::DecryptPassword(gravada), "Nova-2");

  // Unchecked this time: the entity's password is cleared.
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
  Senha()
      .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(S(f).edtSenha->Text(), "Nova-2"); })
      .Click("cbGravaSenha")
      .Click("B_Confirma");
  Sucesso();
  form_->ShowModal();
  EXPECT_EQ(Linha(kEntidade), "0||");
  const auto recebidas = Recebidas();
  ASSERT_EQ(recebidas.size(), 2u);
  EXPECT_EQ(recebidas[1].auth_password, "Nova-2");
}

TEST_F(DocumentosEmailTest, WithoutAuthenticationNoPasswordIsAskedAndTheStoredOneIsCleared) {
  GuardaSenha("Antiga-1", 1);
  Prepara(2);
  Dialogo().Type("Edit1", "cliente@example.com").Type("Edit2", "Sem senha").Click("SpeedButton2");
  Sucesso();
  form_->ShowModal();
  EXPECT_FALSE(form_->GravaSenha);
  EXPECT_EQ(Linha(kEntidade), "0||");
  const auto recebidas = Recebidas();
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].subject, "Sem senha");
  EXPECT_EQ(recebidas[0].auth_login, "");
}

TEST_F(DocumentosEmailTest, FailuresShowOneMessageAndLeaveTheEntity) {
  GuardaSenha("Antiga-1", 1);
  const std::string antes = Linha(kEntidade);
  Prepara(1, "Antiga-1");

  // The password dialog cancelled: nothing is sent.
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
  Senha().Click("B_Sair");
  Falha();
  EXPECT_EQ(form_->ShowModal(), vcl::mrOk);
  EXPECT_EQ(form_->Tentativas_conexao, 0);
  EXPECT_FALSE(form_->Enviou);

  // Cancel: nothing is sent, no message.
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton1");
  EXPECT_EQ(form_->ShowModal(), vcl::mrCancel);
  EXPECT_TRUE(Recebidas().empty());

  // The sink stopped (Recebidas above stopped it): one attempt, the failure once.
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
  Senha().Click("B_Confirma");
  Falha();
  EXPECT_EQ(form_->ShowModal(), vcl::mrOk);
  EXPECT_EQ(form_->Tentativas_conexao, 1);
  EXPECT_FALSE(form_->Enviou);
  EXPECT_EQ(Linha(kEntidade), antes);
}

// The mail goes; the password cannot be kept, for a password too long or
// for a configuration without the key: the success, then a warning with the
// reason, and nothing kept.
TEST_F(DocumentosEmailTest, ASentMailWhosePasswordCannotBeKeptIsSentAndSaysWhyItIsNotKept) {
  struct Caso {
    std::string senha;
    bool sem_chave;
    const char* motivo;
  };
  const Caso casos[] = {
      {std::string(mail::kMaxPasswordBytes + 1, 'k'), false, mail::EncryptRefusedTooLong()},
      {"Senha-1", true, mail::EncryptRefusedNoKey()},
  };
  const std::string variavel = rtl::Configuration::Names().variable;
  const std::string configuracao = rtl::Configuration::DefaultPath();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    GuardaSenha("antiga", 1);
    const fs::path sem_chave = dir_ / "sem_chave.conf";
    if (c.sem_chave) {
      rtl::Configuration config = rtl::Configuration::LoadFile(configuracao);
      config.Set("postaria", "key_password", "");
      config.SaveFile(sem_chave.string());
      ::setenv(variavel.c_str(), sem_chave.c_str(), 1);
    }
    Prepara(1, c.senha);
    Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
    Senha().Type("edtSenha", c.senha).Click("B_Confirma");
    Sucesso();
    driver_
        .ExpectDialog(vcl::DialogKind::Warning,
                      std::string(TF_OrdemVendaExportacaoDocumentosEmail::SenhaNaoGuardada()) +
                          "\n" + c.motivo)
        .Answer(vcl::mrOk);
    form_->ShowModal();
    ::setenv(variavel.c_str(), configuracao.c_str(), 1);
    EXPECT_TRUE(form_->Enviou);
    EXPECT_EQ(Linha(kEntidade), "0||");
    EXPECT_EQ(Recebidas().size(), 1u);
    vcl::Application().RemoveComponent(form_);
    form_ = nullptr;
  }
}

TEST_F(DocumentosEmailTest, AUserWithoutAnEmployeeEntitySendsWithEmptyAddressesAndFails) {
  Exec("UPDATE NAVIR_RH.FUNCIONARIO SET ID_ENTIDADE = NULL WHERE CODIGO_FUNCIONARIO = 4001");
  Prepara(2);
  Dialogo().Type("Edit1", "cliente@example.com").Click("SpeedButton2");
  Falha();
  form_->ShowModal();
  EXPECT_TRUE(form_->Q_Dados_Empresa->Eof());
  EXPECT_EQ(form_->Tentativas_conexao, 1);
  EXPECT_TRUE(Recebidas().empty());
}

}  // namespace
