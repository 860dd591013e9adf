// The second generation's connection holder and its routines against a
// small database of the host: the connection contract of the holder's
// creators, the after-connect steps, the holder's absence, the log file,
// and U_NAVIR7 beside U_NAVIR.
#include "U_Global_Library.h"

#include <filesystem>
#include <fstream>

#include "U_NAVIR.h"
#include "U_NAVIR7.h"
#include "bridge_fixture.h"
#include "os/system.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

namespace {

using framework::testing::BridgeTest;

using framework::testing::ErrorOf;

// The fixture keeps two sessions: the host's, attached for the first generation, and the one the
// holder opens for itself. The form dono owns the holder, so freeing the form ends the holder too.
class GlobalLibraryTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    UseOwnConnection();
    dono = vcl::Create<vcl::TForm>(vcl::Application(), "Dono");
  }
  void TearDown() override {
    // A test may have freed the form already and set the pointer to null. Otherwise the form goes,
    // with its holder, before the base fixture is torn down.
    if (dono != nullptr) dono->Free();
    BridgeTest::TearDown();
  }
  // The calls the host's package stand-ins logged, in order, then cleared.
  std::string Log() {
    // Reading also empties the table, so each call returns just what was logged since the previous
    // one. Two entries come back as "a;b", and none as an empty string.
    std::string log;
    auto cursor = host->Query("SELECT TEXTO FROM NAVIR.LOG_TESTE ORDER BY ID");
    while (cursor->Next()) {
      log += (log.empty() ? "" : ";") + engine::ValueToText(cursor->Get(0), host->Nls());
    }
    Exec("DELETE NAVIR.LOG_TESTE");
    return log;
  }
  vcl::TForm* dono = nullptr;
};

// Runs the holder's whole life: absent, created, and gone again with its owner. The routines must
// give the same clear error before and after.
TEST_F(GlobalLibraryTest, WithoutTheHolderEverySecondGenerationRoutineFails) {
  const std::string erro =
      "Global_Library does not exist: the second-generation connection holder must be created "
      "first";
  EXPECT_EQ(ErrorOf([] { UsuarioBancoXE(); }), erro);
  EXPECT_EQ(ErrorOf([] { LogotipoEmpresaXE(); }), erro);
  ConectaGlobal_Library(*dono);
  ASSERT_NE(Global_Library, nullptr);
  EXPECT_EQ(UsuarioBancoXE(), "NAVIR");
  dono->Free();
  // Without this, TearDown would free the form a second time.
  dono = nullptr;
  EXPECT_EQ(Global_Library, nullptr);
  EXPECT_EQ(ErrorOf([] { DataServidorXE(); }), erro);
}

TEST_F(GlobalLibraryTest, TheContractConnectsOnceAsDatabase1sUserWithTheSessionPrepared) {
  struct Caso {
    const char* company;  // nullptr: no DEFAULT COMPANY line
    const char* expected;
  };
  // A missing or non-numeric company becomes 0 here, while Database1's own connect falls back to
  // 1.
  for (const Caso& c : {Caso{"3", "3"}, Caso{nullptr, "0"}, Caso{"abc", "0"}}) {
    rtl::TStringList& params = DataModule_Library->Database1->Params();
    params.SetValues("DEFAULT COMPANY", "");
    if (c.company) params.Add(std::string("DEFAULT COMPANY=") + c.company);
    // Called for its side effect: it discards earlier entries so that the check below sees this
    // connect alone.
    Log();
    TGlobal_Library& holder = ConectaGlobal_Library(*dono);
    EXPECT_EQ(&holder, Global_Library);
    EXPECT_EQ(holder.Owner(), dono);
    db::TFDConnection& conexao = *holder.DBXConnection;
    ASSERT_TRUE(conexao.Connected());
    EXPECT_EQ(conexao.Handle()->EnabledRoles(), (std::vector<std::string>{"NAVIR_USER"}));
    EXPECT_EQ(Log(), std::string("SET_NLS_PARAMETERS;SET_EMPRESA ") + c.expected)
        << (c.company ? c.company : "<none>");
    EXPECT_EQ(UsuarioBancoXE(), "NAVIR");
    EXPECT_EQ(EmpresaAtualXE().AsInteger(), std::atoi(c.expected));

    // The same database and user again: the open connection stays.
    engine::Connection* handle = conexao.Handle();
    // A repeated call must return the same holder and the same handle, and the empty log confirms
    // that the after-connect steps did not run again.
    EXPECT_EQ(&ConectaGlobal_Library(*dono), &holder);
    EXPECT_EQ(conexao.Handle(), handle);
    EXPECT_EQ(Log(), "");
    // Freeing the owner removes the holder, so the next case starts with a new connection and
    // reads the changed company.
    dono->Free();
    dono = vcl::Create<vcl::TForm>(vcl::Application(), "Dono");
  }

  // Another user reconnects; the host's own connection is another session.
  Exec("CREATE USER OUTRO IDENTIFIED BY \"Outro#2024\"");
  // The after-connect steps enable NAVIR_USER for whoever connects, so the second user needs the
  // grant.
  Exec("GRANT NAVIR_USER TO OUTRO");
  TGlobal_Library& holder = ConectaGlobal_Library(*dono);
  rtl::TStringList& params = DataModule_Library->Database1->Params();
  // The holder takes its user from Database1's parameters. Changing them has no effect until
  // ConectaGlobal_Library is called again, which then sees a different user and reconnects.
  params.SetValues("USER NAME", "OUTRO");
  params.SetValues("PASSWORD", "Outro#2024");
  ConectaGlobal_Library(*dono);
  EXPECT_EQ(UsuarioBancoXE(), "OUTRO");
  EXPECT_EQ(UsuarioBanco(), "NAVIR");
  EXPECT_NE(&holder.DBXConnection->Handle()->GetSession(), &host->GetSession());
}

TEST_F(GlobalLibraryTest, AWrongRolePasswordIsMaskedInTheConnectError) {
  rtl::Configuration config = rtl::Configuration::Current();
  config.Set("Ostrivel", "role_password", "WRONGPASSWORD123");
  rtl::Configuration::SetCurrent(config);
  const std::string text = ErrorOf([&] { ConectaGlobal_Library(*dono); });
  // The configuration is restored before the checks, as it is shared by the whole process.
  rtl::Configuration::Reset();
  EXPECT_EQ(text.substr(0, 4), "ORA-") << text;
  EXPECT_EQ(text.find("WRONGPASSWORD123"), std::string::npos) << text;
  // Neither password may appear: not the role's, nor the one the user connects with.
  EXPECT_EQ(text.find(framework::testing::kUserPassword), std::string::npos) << text;
}

TEST_F(GlobalLibraryTest, SaveLogWritesOneLinePerMessageInTheExecutablesFolder) {
  const std::filesystem::path pasta = os::ExecutableFolder() + "LogPDV";
  // Messages are appended, so lines from an earlier run would break the exact comparisons below.
  std::filesystem::remove_all(pasta);
  // A fixed clock makes both the file name and the line prefix predictable: 7 March 2026 gives the
  // suffix 260307, and 14:05:09 the time on the line.
  rtl::SetClock([] { return rtl::EncodeDate(2026, 3, 7) + rtl::EncodeTime(14, 5, 9, 0).Value(); });
  TGlobal_Library& holder = ConectaGlobal_Library(*dono);
  // The messages opening with INICIO and FIM are written without a time, and the FIM one is
  // followed by a blank line. The message between them gets the date and time in front.
  holder.SaveLog("INICIO do envio", "Envio");
  holder.SaveLog("enviado 1", "Envio");
  holder.SaveLog("FIM do envio", "Envio");
  // An empty name falls back to the prefix Notificacoes_.
  holder.SaveLog("sem nome", "");
  auto conteudo = [&](const char* nome) {
    // Binary mode keeps the \r\n endings as they were written, so they can be compared on any
    // platform.
    std::ifstream in(pasta / nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(conteudo("Envio260307.txt"),
            "INICIO do envio\r\n07/03/2026 14:05:09 - enviado 1\r\nFIM do envio\r\n\r\n");
  EXPECT_EQ(conteudo("Notificacoes_260307.txt"), "07/03/2026 14:05:09 - sem nome\r\n");

  // A file that cannot be opened for appending raises the I/O error.
  std::filesystem::create_directories(pasta / "Bloqueado260307.txt");
  try {
    holder.SaveLog("x", "Bloqueado");
    ADD_FAILURE() << "no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_STREQ(e.ClassName(), "EInOutError");
  }
  std::filesystem::remove_all(pasta);
}

TEST_F(GlobalLibraryTest, TheTwinsEqualU_NAVIRButForTheirListedDifferences) {
  ConectaGlobal_Library(*dono);
  // The company belongs to a session, so it is set twice: once on the host's session for U_NAVIR
  // and once on the holder's for U_NAVIR7.
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(2); END;");
  GlobalLibrary().SetEmpresa(2);
  struct Caso {
    const char* routine;
    std::string first, second;
  };
  // Gives null a visible form, so that a null on one side can't pass for an empty text on the
  // other.
  auto texto = [](const rtl::Variant& v) { return v.IsNull() ? "<null>" : v.ToText(); };
  // Each row calls the U_NAVIR routine first and its XE twin second; the calls run while the array
  // is being built. Some rows compare error texts, so failures have to match too.
  const Caso casos[] = {
      {"BuscaValor text column",
       texto(BuscaValor("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2)),
       texto(BuscaValorXE("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2))},
      {"BuscaValor no row",
       texto(BuscaValor("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9)),
       texto(BuscaValorXE("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9))},
      {"BuscaRegistro",
       BuscaRegistro("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL", "CODIGO_EMPRESA", 1)
           ->ParamByName("RAZAO_SOCIAL")
           .AsString(),
       BuscaRegistroXE("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL", "CODIGO_EMPRESA", 1)
           ->ParamByName("RAZAO_SOCIAL")
           .AsString()},
      {"ValorConfiguracao", texto(ValorConfiguracao("NOME_SISTEMA")),
       texto(ValorConfiguracaoXE("NOME_SISTEMA"))},
      {"EmpresaAtual", texto(EmpresaAtual()), texto(EmpresaAtualXE())},
      {"UsuarioBanco", UsuarioBanco(), UsuarioBancoXE()},
      {"ProximoSequencial error", ErrorOf([] { ProximoSequencial(" NAVIR.NADA "); }),
       ErrorOf([] { ProximoSequencialXE(" NAVIR.NADA "); })},
      {"LogotipoEmpresa", LogotipoEmpresa() ? "logo" : "none",
       LogotipoEmpresaXE() ? "logo" : "none"},
      {"InsereClausulaIn bad type", ErrorOf([] { InsereClausulaIn(1, rtl::Variant::Null()); }),
       ErrorOf([] { InsereClausulaInXE(1, rtl::Variant::Null()); })},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.first, c.second) << c.routine;
  // Equal results could both be wrong, so one value is also checked against the known name.
  EXPECT_EQ(texto(BuscaValorXE("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2)),
            "Carnes do Norte");
  // The sequence is one: each generation takes the next value.
  const double primeiro = ProximoSequencial("NAVIR.SEQ_TESTE");
  EXPECT_EQ(ProximoSequencialXE("NAVIR.SEQ_TESTE"), primeiro + 1);

  // A numeric column: the number itself, or its text.
  const rtl::Variant numero =
      BuscaValor("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "Carnes do Norte");
  const rtl::Variant textoXE =
      BuscaValorXE("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "Carnes do Norte");
  // This is a listed difference: U_NAVIR returns the column's number, while the twin returns its
  // text, here "2".
  EXPECT_NE(numero.Type(), rtl::varUString);
  EXPECT_EQ(numero.AsInteger(), 2);
  EXPECT_EQ(textoXE.Type(), rtl::varUString);
  EXPECT_EQ(textoXE.ToText(), "2");

  // The key keeps its type: a date key finds its row by date and time.
  const rtl::TDateTime quando = rtl::EncodeDate(2026, 3, 7) + rtl::EncodeTime(14, 5, 9, 0).Value();
  // Clears key 5 first so that the count of three below is exact.
  ApagaClausulaInXE(5);
  InsereClausulaInXE(5, rtl::Variant(quando));
  InsereClausulaInXE(5, rtl::Variant(7));
  InsereClausulaInXE(5, rtl::Variant("sete"));
  EXPECT_EQ(BuscaValorXE("NAVIR.CLAUSULA_IN", "COUNT(*)", "CHAVE", 5).ToText(), "3");
  EXPECT_EQ(BuscaValorXE("NAVIR.CLAUSULA_IN", "CHAVE", "DATA", rtl::Variant(quando)).ToText(), "5");
  // Three rows share key 5, one for each value type, and the extra condition picks the one that
  // holds a text.
  EXPECT_EQ(
      BuscaValorXE("NAVIR.CLAUSULA_IN", "CARACTER", "CHAVE", 5, "CARACTER IS NOT NULL").ToText(),
      "sete");
  ApagaClausulaInXE(5);
  EXPECT_EQ(BuscaValorXE("NAVIR.CLAUSULA_IN", "COUNT(*)", "CHAVE", 5).ToText(), "0");
  // The selection list is per session: the host's connection sees none of it.
  InsereClausulaInXE(6, rtl::Variant(1));
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 6"), "0");
}

}  // namespace
