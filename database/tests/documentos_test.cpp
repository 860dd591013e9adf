// The files of an order and the document models: what the host's user may
// read and write, the keys the sequences give, and which models the demo's
// folders let the host's user reach.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "database/reference.h"
#include "fixture.h"

namespace {

using database::testing::QueryText;

// Runs SQL as the configured host user on a fresh copy of the demo database and compares results,
// read as text, with literals. SetUp makes the copy before it opens the connection, because the
// copy replaces the previous test's database, so neither rows nor sequence values carry over from
// test to test. A test's statements share the one session in host_, so later queries see its
// earlier writes.
class DocumentosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = database::testing::FreshDatabase();
    user_ = database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
    host_ = database::testing::OpenAs(path_, user_);
  }
  // NULL and a missing row both come back as "", so an expectation of "" cannot tell the two
  // apart.
  std::string Q(const std::string& sql) { return QueryText(*host_, sql); }
  std::string path_;
  std::string user_;
  std::unique_ptr<engine::Connection> host_;
};

// Folders 4020 and 4900 are granted to the host's user, folder 4021 to
// VENDAS02 only; order 4020 already lists the models 4020 and 4021.
TEST_F(DocumentosTest, TheHostUserReachesOnlyTheModelsOfItsGroupsFolders) {
  // The text ends inside the WHERE clause so that a further AND can be appended below. IN, unlike
  // a join, lists a model once even if the user's membership of a group appeared twice.
  const std::string reach =
      "SELECT LISTAGG(M.ID_MODELO_DOCUMENTO, ',') WITHIN GROUP (ORDER BY M.ID_MODELO_DOCUMENTO)"
      "  FROM NAVIR.MODELO_DOCUMENTO M, NAVIR.GRUPO_DOCUMENTO_PASTA P"
      " WHERE P.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA"
      "   AND P.ID_GRUPO_DOCUMENTO IN (SELECT U.ID_GRUPO_DOCUMENTO"
      "                                  FROM NAVIR.GRUPO_DOCUMENTO_USUARIO U"
      "                                 WHERE U.USUARIO = UPPER(USER))";
  EXPECT_EQ(Q(reach), "4020,4021,4022,4900");
  // Taking 4020 and 4021 from the four reachable models leaves 4022 and 4900. A NULL model among
  // the order's rows would make NOT IN reject every model and the result "".
  EXPECT_EQ(Q(reach + " AND M.ID_MODELO_DOCUMENTO NOT IN (SELECT D.ID_MODELO_DOCUMENTO"
                      " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO D WHERE D.ID_ORDEM_VENDA = 4020)"),
            "4022,4900");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 2653"),
            "0");
  EXPECT_EQ(Q("SELECT CATEGORIA FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 4020"), "C");
}

TEST_F(DocumentosTest, TheOrdersFilesAreWrittenWithTheirBytesUnderSequenceKeys) {
  struct Caso {
    const char* tabela;
    const char* sequencia;
    const char* chave;
    const char* blob;
  };
  const Caso casos[] = {
      {"ORDEM_VENDA_ANEXO", "SQ_ORDEM_VENDA_ANEXO", "ID_ORDEM_VENDA_ANEXO", "ARQUIVO"},
      {"ORDEM_VENDA_DOCUMENTO_ANEXO", "SQ_ORDEM_VENDA_DOCUMENTO_ANEXO",
       "ID_ORDEM_VENDA_DOCUMENTO_ANEXO", "ANEXO"},
  };
  for (const Caso& c : casos) {
    const std::string t = std::string("NAVIR_VEN.") + c.tabela;
    // The first value drawn on a fresh copy is 5000. NEXTVAL uses it up, so the statements below
    // write 5000 as a literal instead of drawing again.
    EXPECT_EQ(Q(std::string("SELECT NAVIR_VEN.") + c.sequencia + ".NEXTVAL FROM DUAL"), "5000")
        << c.tabela;
    // A row of a new order is written before the order exists.
    host_->Execute("INSERT INTO " + t + " (" + c.chave + ", ID_ORDEM_VENDA, NOME_ARQUIVO) VALUES" +
                   " (5000, 5000, 'novo.jpg')");
    // The row is first inserted without its file, and the bytes follow in an update found by key.
    host_->Execute("UPDATE " + t + " SET " + c.blob + " = UTL_RAW.CAST_TO_RAW('bytes') WHERE " +
                   c.chave + " = 5000");
    EXPECT_EQ(Q("SELECT UTL_RAW.CAST_TO_VARCHAR2(" + std::string(c.blob) + ") FROM " + t +
                " WHERE " + c.chave + " = 5000"),
              "bytes")
        << c.tabela;
    host_->Execute("DELETE FROM " + t + " WHERE " + c.chave + " = 5000");
    // The deleted row belonged to order 5000, so these counts are the demo's own rows of order
    // 4020. The std::string makes the comparison one of text, not of pointers.
    EXPECT_EQ(Q("SELECT COUNT(*) FROM " + t + " WHERE ID_ORDEM_VENDA = 4020"),
              std::string(c.blob) == "ARQUIVO" ? "2" : "1");
  }
  EXPECT_EQ(Q("SELECT NAVIR_VEN.SQ_ORDEM_VENDA_DOCUMENTO.NEXTVAL FROM DUAL"), "5000");
  host_->Execute(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_DOCUMENTO (ID_ORDEM_VENDA_DOCUMENTO,"
      " ID_ORDEM_VENDA, ID_MODELO_DOCUMENTO) VALUES (5000, 2653, 4022)");
  EXPECT_EQ(Q("SELECT DESCRICAO FROM NAVIR.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = 4022"),
            "Fatura Comercial");
}

// The word-processor model 4052 holds exactly the file kept beside the
// scripts (inserted as hexadecimal text).
TEST_F(DocumentosTest, TheDemosWordModelIsTheFileKeptBesideTheScripts) {
  // Binary mode keeps the bytes as they are on disk, since line-end translation would change both
  // the length and the hex.
  std::ifstream in(std::string(OST_DEMO_DIR) + "/certificado_4052.docx", std::ios::binary);
  const std::string arquivo{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(arquivo.size(), 100u);
  std::string hex;
  // The unsigned type keeps bytes from 0x80 up from giving a negative index. Byte 0x4B gives 4 and
  // 11, hence "4B", in the capitals RAWTOHEX uses.
  for (unsigned char c : arquivo) {
    static const char* digitos = "0123456789ABCDEF";
    hex += digitos[c >> 4];
    hex += digitos[c & 15];
  }
  EXPECT_EQ(Q("SELECT DBMS_LOB.GETLENGTH(MODELO) FROM NAVIR.MODELO_DOCUMENTO"
              " WHERE ID_MODELO_DOCUMENTO = 4052"),
            std::to_string(arquivo.size()));
  EXPECT_EQ(
      Q("SELECT RAWTOHEX(MODELO) FROM NAVIR.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = 4052"),
      hex);
}

}  // namespace
