// The main unit and the framework on the host's reference database (the
// demo database's fixture: a fresh copy per test, on the file or on the
// test cluster as OSTRIVEL_TEST_BACKEND says): the session as the host
// prepares it, DBSync, the routines on the demo data, both roads of the
// error handler with the database's own packages, and Database1 connecting
// by itself with the library's role password.
#include "database/reference.h"

#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_NAVIR.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "bridge_fixture.h"
#include "fixture.h"
#include "rtl/config.h"
#include "vcl_test_support.h"

namespace {

// The template's settings: the host's login and the role's password.
std::string Setting(const char* section, const char* key) {
  return database::testing::TemplateConfiguration().ValueOr(section, key, "");
}
const std::string kUser =
    database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
const std::string kPassword = Setting("host", "password");
const std::string kRole = Setting("Ostrivel", "role_password");

class ReferenceTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }
  static void TearDownTestSuite() { rtl::Configuration::Reset(); }
  void SetUp() override {
    VclTest::SetUp();
    host = engine::Session::Default().OpenTrusted(database::testing::FreshDatabase(), kUser);
    host->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " + kRole);
    host->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
    host->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
    Ostrivel::LoadBlock();
    host->Execute(
        "INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES "
        "('*BDE*SERVER NAME', '" +
        std::string(database::testing::kTestAlias) + "', 1)");
    host->Execute(
        "INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES "
        "('*BDE*DEFAULT COMPANY', '3', 2)");
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
  }
  void TearDown() override {
    Ostrivel::LibExit();
    VclTest::TearDown();
    host.reset();
  }
  std::string HostValue(const std::string& sql) {
    return framework::testing::FirstValue(*host, sql);
  }

  std::unique_ptr<engine::Connection> host;
};

TEST_F(ReferenceTest, RoutinesOnTheDemoData) {
  EXPECT_EQ(UsuarioBanco(), kUser);
  EXPECT_EQ(EmpresaAtual().AsInteger(), 1);
  EXPECT_EQ(NomeEmpresa(3), "CARNES DO VALE S.A.");
  EXPECT_EQ(EmpresaDaFilial(2), 1);
  EXPECT_EQ(EmpresaDaFilial(3), 3);
  ApagaClausulaIn(0);
  InsereClausulaIn(0, 2.5);
  InsereClausulaIn(0, rtl::TDateTime(45000.75));
  InsereClausulaIn(0, rtl::TDateTime(45001));
  EXPECT_EQ(HostValue("SELECT NUMERO * 2 FROM NAVIR.CLAUSULA_IN WHERE NUMERO IS NOT NULL"), "5");
  EXPECT_EQ(HostValue("SELECT LISTAGG(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), ';') WITHIN GROUP "
                      "(ORDER BY DATA) FROM NAVIR.CLAUSULA_IN"),
            "15/03/2023 18:00;16/03/2023 00:00");
}

TEST_F(ReferenceTest, TranslateOnBothRoads) {
  vcl::Application().OnException = [](vcl::TObject* s, const rtl::Exception& e) {
    F_Erro->Translate(s, e);
  };
  driver_.ExpectForm("F_Erro").Click("SpeedButton1");
  vcl::Application().Dispatch(nullptr, [] {
    throw rtl::EDatabaseError("ORA-00001: unique constraint (NAVIR_FIS.PK_EMPRESA) violated");
  });
  EXPECT_EQ(F_Erro->Memo1->Text(),
            "Registro já cadastrado: já existe um registro com esta chave "
            "(NAVIR_FIS.PK_EMPRESA).");

  host->Execute(
      "BEGIN NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, SYSDATE, "
      "'K1', 'NF', '15', 'Conta contábil não informada'); END;");
  int rows = 0;
  driver_.ExpectForm("TF_ProcessarContabilizacaoInconsistencia")
      .Run([&](vcl::TCustomForm& form) {
        rows = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(form)
                   .Q_Inconsistencia->RecordCount();
      })
      .Key("Esc");
  vcl::Application().Dispatch(nullptr, [] { throw rtl::Exception("ORA-20001: CTB_ONLINE"); });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
}

TEST_F(ReferenceTest, Database1ConnectingByItselfPreparesItsSession) {
  db::TDatabase& db1 = *DataModule_Library->Database1;
  db1.Close();
  db1.Params().SetValues("USER NAME", kUser);
  db1.Params().SetValues("PASSWORD", kPassword);
  EXPECT_EQ(UsuarioBanco(), kUser);
  ASSERT_NE(db1.Handle(), host.get());
  EXPECT_EQ(db1.Handle()->EnabledRoles(), (std::vector<std::string>{"NAVIR_USER"}));
  EXPECT_EQ(EmpresaAtual().AsInteger(), 3);          // DEFAULT COMPANY of the hand-over
  EXPECT_EQ(db1.Handle()->Nls().decimal_char, ',');  // NAVIR.SET_NLS_PARAMETERS ran
}

}  // namespace
