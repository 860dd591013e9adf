// The session packages and tables of the reference database, as the
// libraries use them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/reference.h"
#include "fixture.h"

namespace {

using database::testing::QueryText;

// Checks the database's PL/SQL packages, functions and session tables through the calls client
// code makes: prepared statements, anonymous blocks and plain queries. Each test gets a fresh
// database and a host user session in host_, and opens further sessions where a result must differ
// by user or by session. Number and date settings, the current company and registered
// inconsistencies live in a session, so the order of statements within a test matters. Error turns
// a failed statement into its message, which Translate can pass to the database for the user's
// wording.
class PackagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = database::testing::FreshDatabase();
    host_user_ = database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
    host_ = database::testing::OpenAs(path_, host_user_);
  }
  // A statement that succeeds gives "no error", so an expected failure that does not happen shows
  // up as a text mismatch. The connection stays usable, and tests go on to query it after a
  // failure.
  std::string Error(engine::Connection& c, const std::string& sql) {
    try {
      c.Execute(sql);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
  // The user text for `raw`, with the statement the error handler runs.
  std::string Translate(const std::string& raw) {
    // The message is bound, not joined into the SQL, so quotes inside it need no escaping.
    auto st = host_->Prepare("select navir.pkg_erro.mensagem_erro(:1) mensagem from dual");
    st->Bind("1", engine::Value::Text(raw));
    auto cursor = st->Open();
    return cursor->Next() ? cursor->Get(0).AsText() : "(no row)";
  }
  std::string path_;
  std::string host_user_;
  std::unique_ptr<engine::Connection> host_;
};

// A column is reduced to its last name, so ("NAVIR_VEN"."ENTIDADE"."NOME") becomes NOME, while a
// constraint keeps its schema. ORA-12899 also carries its two sizes over: actual 3 and maximum 2
// become "tamanho 3, máximo 2".
TEST_F(PackagesTest, MensagemErroTranslatesTheCommonErrors) {
  struct Case {
    const char* raw;
    const char* user_text;
  };
  const Case cases[] = {
      {"ORA-00001: unique constraint (NAVIR_VEN.PK_ENTIDADE) violated",
       "Registro já cadastrado: já existe um registro com esta chave (NAVIR_VEN.PK_ENTIDADE)."},
      {"ORA-01400: cannot insert NULL into (\"NAVIR_VEN\".\"ENTIDADE\".\"NOME\")",
       "Campo obrigatório não preenchido: NOME."},
      {"ORA-01407: cannot update (\"NAVIR_VEN\".\"ENTIDADE\".\"NOME\") to NULL",
       "Campo obrigatório não preenchido: NOME."},
      {"ORA-02292: integrity constraint (NAVIR_FIS.FK_FILIAL_EMPRESA) violated - child record "
       "found",
       "O registro não pode ser excluído ou alterado: existem registros dependentes dele "
       "(NAVIR_FIS.FK_FILIAL_EMPRESA)."},
      {"ORA-02291: integrity constraint (NAVIR_FIS.FK_FILIAL_EMPRESA) violated - parent key not "
       "found",
       "Registro relacionado não encontrado: o código informado não está cadastrado "
       "(NAVIR_FIS.FK_FILIAL_EMPRESA)."},
      {"ORA-12899: value too large for column \"NAVIR_FIS\".\"EMPRESA\".\"UF\" (actual: 3, "
       "maximum: 2)",
       "Valor muito grande para o campo UF (tamanho 3, máximo 2)."},
      {"ORA-01438: value larger than specified precision allowed for this column",
       "Valor numérico maior que o permitido para o campo."},
      {"ORA-01403: no data found", "Nenhum registro encontrado."},
      // The first code decides, wherever the message puts it.
      {"General SQL error.\nORA-00001: unique constraint (NAVIR.PK_X) violated\nORA-06512: at line "
       "1",
       "Registro já cadastrado: já existe um registro com esta chave (NAVIR.PK_X)."},
      // Anything else passes through.
      {"ORA-20001: Empresa 9 não cadastrada.", "ORA-20001: Empresa 9 não cadastrada."},
      {"Tipo de dado inválido!", "Tipo de dado inválido!"},
  };
  // The raw message is added to a failure to tell which pair broke, and the loop still runs the
  // remaining pairs.
  for (const Case& k : cases) EXPECT_EQ(Translate(k.raw), k.user_text) << k.raw;
}

// Here the raw text comes from a real duplicate key, which ties the translation to the engine's
// own wording. If the insert succeeded, "no error" would pass through untranslated and fail the
// comparison.
TEST_F(PackagesTest, MensagemErroTranslatesWhatTheEngineRaises) {
  std::string raw =
      Error(*host_, "INSERT INTO NAVIR_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1, 'x')");
  EXPECT_EQ(
      Translate(raw),
      "Registro já cadastrado: já existe um registro com esta chave (NAVIR_VEN.PK_ENTIDADE).");
}

// Concatenation treats NULL as empty text, so a user without a row yields "//", which stays
// distinct from the "0/0/0" of a user whose flags are all zero.
TEST_F(PackagesTest, RightsAreReadByUserAndNullWithoutARow) {
  const char* sql =
      "SELECT navir.pkg_navir.get_NO_INSERT || '/' || navir.pkg_navir.get_NO_UPDATE || '/' || "
      "navir.pkg_navir.get_NO_DELETE FROM DUAL";
  EXPECT_EQ(QueryText(*host_, sql), "0/0/0");
  // The temporary connection lives until the end of the full expression, so it is still open while
  // QueryText reads from it.
  EXPECT_EQ(QueryText(*database::testing::OpenAs(path_, "CONSULTA"), sql), "1/1/1");
  auto navir = database::testing::OpenAs(path_, "NAVIR");
  EXPECT_EQ(QueryText(*navir, sql), "//");
  // With NVL, the missing row reads as 0, the same answer the host user gets from a stored row.
  EXPECT_EQ(QueryText(*navir, "SELECT NVL(navir.pkg_navir.get_NO_INSERT,0) NO_INSERT FROM DUAL"),
            "0");
}

TEST_F(PackagesTest, PermissaoEmpresaFollowsTheUsersCompanies) {
  const char* sql =
      "SELECT LISTAGG(codigo_empresa, ',') WITHIN GROUP (ORDER BY codigo_empresa) FROM "
      "navir_fis.empresa WHERE navir.permissao_empresa(codigo_empresa) = 1";
  EXPECT_EQ(QueryText(*host_, sql), "1,2,3,6,31,32");
  EXPECT_EQ(QueryText(*database::testing::OpenAs(path_, "CONSULTA"), sql), "1");
  // An unknown company answers 0, not NULL, so callers can compare the result with 1 or 0
  // directly.
  EXPECT_EQ(QueryText(*host_, "SELECT NAVIR.PERMISSAO_EMPRESA(99) FROM DUAL"), "0");
}

TEST_F(PackagesTest, CurrentCompanyIsPerSessionAndMustExist) {
  const char* get = "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual";
  // A new session has no current company: the getter returns NULL, which QueryText shows as "".
  EXPECT_EQ(QueryText(*host_, get), "");
  auto set = host_->Prepare("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  set->Bind("empresa", engine::Value::Float(2));
  set->Execute();
  EXPECT_EQ(QueryText(*host_, get), "2");
  // The second session has the same user and opens after company 2 was set, so its empty answer
  // shows that the value belongs to the session, not to the user.
  auto other = database::testing::OpenAs(path_, host_user_);
  EXPECT_EQ(QueryText(*other, get), "");

  // This comes after a successful call on purpose: the getter must still say 2 afterwards, which
  // shows that a rejected company leaves the current one in place.
  EXPECT_EQ(Error(*host_, "BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(99); END;"),
            "ORA-20001: Empresa 99 não cadastrada.");
  EXPECT_EQ(QueryText(*host_, get), "2");
}

TEST_F(PackagesTest, NlsParametersReadDatesAndNumbersInTheLibrariesForm) {
  // Read before the settings change, this shows the point as the starting decimal sign; the same
  // query gives a comma after the call. In the mask below, G and D follow the session too, so
  // 1234.5 becomes 1.234,50.
  EXPECT_EQ(QueryText(*host_, "SELECT TO_CHAR(1.5) FROM DUAL"), "1.5");
  host_->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(QueryText(*host_, "SELECT TO_CHAR(1.5) FROM DUAL"), "1,5");
  EXPECT_EQ(QueryText(*host_, "SELECT TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL"), "1.234,50");

  // The date is bound as text, so the session's date format converts it on insert, and
  // SET_NLS_PARAMETERS must have run. One format takes both forms: 01/02/2024 is 1 February at
  // midnight, and the longer text keeps its time.
  auto insert =
      host_->Prepare("INSERT INTO NAVIR.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )");
  for (const char* text : {"01/02/2024", "01/02/2024 10:11:12"}) {
    insert->Bind("CHAVE", engine::Value::Integer(5));
    insert->Bind("DADOS", engine::Value::Text(text));
    insert->Execute();
  }
  auto number =
      host_->Prepare("INSERT INTO NAVIR.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )");
  number->Bind("CHAVE", engine::Value::Integer(6));
  number->Bind("DADOS", engine::Value::Text("1234,5"));
  number->Execute();
  // The explicit mask makes the output independent of the session's date format, so only the
  // reading of the input is tested.
  EXPECT_EQ(QueryText(*host_,
                      "SELECT LISTAGG(TO_CHAR(DATA, 'YYYY-MM-DD HH24:MI:SS'), '|') WITHIN GROUP "
                      "(ORDER BY DATA) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 5"),
            "2024-02-01 00:00:00|2024-02-01 10:11:12");
  // The text 1234,5 must have been stored as 1234.5 for the double to be 2469. That result has no
  // decimals, so the session's decimal sign cannot affect the comparison.
  EXPECT_EQ(QueryText(*host_, "SELECT NUMERO * 2 FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 6"), "2469");
}

// Both sessions belong to the same user, so the differing counts come from the session and not
// from the user's rights.
TEST_F(PackagesTest, SessionTablesAreSeenByTheirOwnSessionOnly) {
  host_->Execute(
      "INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 1)");
  host_->Execute("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)");
  auto other = database::testing::OpenAs(path_, host_user_);
  for (const char* table : {"NAVIR.NAVIR_SESSION", "NAVIR.CLAUSULA_IN"}) {
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    EXPECT_EQ(QueryText(*host_, sql), "1") << table;
    EXPECT_EQ(QueryText(*other, sql), "0") << table;
  }
}

TEST_F(PackagesTest, InconsistenciesSurviveTheFailedPostingUntilRecorded) {
  // The TO_DATE calls below give no mask and rely on the session's date format, so this call must
  // come first.
  host_->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  // A posting that registers two inconsistencies and fails.
  EXPECT_THAT(Error(*host_,
                    "BEGIN\n"
                    "  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, "
                    "TO_DATE('05/03/2024 08:00:00'), 'NF 10', 'NFE', '10', 'Conta sem par');\n"
                    "  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(2, "
                    "TO_DATE('06/03/2024'), 'NF 11', 'NFE', NULL, 'Centro de custo' || CHR(30) "
                    "|| 'inválido');\n"
                    "  RAISE_APPLICATION_ERROR(-20500, 'CTB_ONLINE: lançamento rejeitado');\n"
                    "END;"),
              ::testing::HasSubstr("CTB_ONLINE"));
  // Ordering by DATA puts the entry of 5 March before that of 6 March. A NULL document leaves
  // nothing between its semicolons, hence ";;" in the expected text.
  const char* rows =
      "SELECT LISTAGG(CODIGO_EMPRESA || ';' || TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') || ';' || "
      "CHAVE || ';' || ESPECIE || ';' || DOCUMENTO || ';' || DESCRICAO_ERRO, '|') WITHIN GROUP "
      "(ORDER BY DATA) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO";
  // The table is still empty after the failed block: the registered entries are held by the
  // package in this session until grava_inconsistencia writes them. In the written text, the
  // CHR(30) of the second description has become a space.
  EXPECT_EQ(QueryText(*host_, rows), "");
  host_->Execute("BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(QueryText(*host_, rows),
            "1;05/03/2024 08:00;NF 10;NFE;10;Conta sem par|"
            "2;06/03/2024 00:00;NF 11;NFE;;Centro de custo inválido");

  // Recorded entries are not recorded twice; cleared entries never are.
  host_->Execute(
      "BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
      "NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  host_->Execute(
      "BEGIN NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, SYSDATE, 'K', 'E', "
      "'D', 'X'); NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
  host_->Execute("BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  // The table was emptied above, so an entry the package still held would have been written by the
  // last call and counted here.
  EXPECT_EQ(QueryText(*host_, "SELECT COUNT(*) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
}

// Code 2 is both a branch of company 1 and a company itself, so both halves of the union match.
// The expected "1" relies on the branch's row coming first, as rownum keeps a single row. Code 9
// matches neither half and gives no row.
TEST_F(PackagesTest, BranchesAndCompaniesAnswerTheCompanyOfABranch) {
  auto st = host_->Prepare(
      "select codigo_empresa from (select codigo_empresa from navir_fis.filial where "
      "codigo_empresa_filial = :codigo_empresa union all select codigo_empresa from "
      "navir_fis.empresa where codigo_empresa = :codigo_empresa) where rownum = 1");
  for (auto [code, company] : {std::pair{2, "1"}, {1, "1"}, {3, "3"}, {9, ""}}) {
    // One Bind fills both places where the name occurs, and the prepared statement is opened again
    // for each code.
    st->Bind("codigo_empresa", engine::Value::Float(code));
    auto cursor = st->Open();
    EXPECT_EQ(cursor->Next() ? engine::ValueToText(cursor->Get(0), host_->Nls()) : "", company);
  }
}

}  // namespace

namespace {

// The order package's pre-payment rule is the export parameter of the
// order's company (0 without one or without the order); a box's gross
// weight adds the product's box tare to its net weight (none as 0).
TEST_F(PackagesTest, PrePaymentRuleAndGrossWeightStandIns) {
  // SYSTEM changes the parameter while host_ only reads, so the rule is seen from the host user's
  // side.
  auto owner = database::testing::OpenAs(path_, "SYSTEM");
  auto le = [&](int ordem) {
    return QueryText(*host_, "SELECT NAVIR_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(" +
                                 std::to_string(ordem) + ") FROM DUAL");
  };
  EXPECT_EQ(le(3703), "1");
  EXPECT_EQ(le(999999), "0");
  // Order 3703 belongs to company 2, so clearing that company's parameter turns its answer from 1
  // to 0.
  owner->Execute(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET VALIDA_PRE_PAGTO_FATURAMENTO = NULL"
      " WHERE CODIGO_EMPRESA = 2");
  EXPECT_EQ(le(3703), "0");
  // Product 101 adds 1.5 to its net 20, and 102 has no tare to add. The unknown product returns
  // its net 5, where a NULL would leave the last part empty. The decimal point appears because
  // this session has not called SET_NLS_PARAMETERS.
  EXPECT_EQ(QueryText(*host_,
                      "SELECT NAVIR_VEN.PESO_BRUTO_PRODUTO(101, 20, 10) || '|' ||"
                      " NAVIR_VEN.PESO_BRUTO_PRODUTO(102, 18, 6) || '|' ||"
                      " NAVIR_VEN.PESO_BRUTO_PRODUTO(999999, 5, 1) FROM DUAL"),
            "21.5|18|5");
}

}  // namespace
