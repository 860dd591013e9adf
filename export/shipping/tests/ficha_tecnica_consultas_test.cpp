// The technical sheet's statements on the demo database (products 2601 and
// 2602, keys 4201-4249), run as the library runs them: TQuery on the
// "data_base" connection with the host's user and the application role.
// The expected rows were checked by hand against the sheet's rules: the
// product columns and their sub-queries, the nutrition halves, the
// packaging tree through a component sheet, the revisions' joining and the
// pending fiscal changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "U_RFichaTecnica.Consultas.h"
#include "db/query.h"
#include "sessao_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FichaTecnicaConsultasTest : public ostrivel::testing::SessaoTest {
 protected:
  // The rows of `sql` with `params` bound: the named columns of each row,
  // each followed by '|'.
  std::vector<std::string> Linhas(const std::string& sql, const std::map<std::string, int>& params,
                                  const std::vector<std::string>& colunas) {
    db::TQuery q;
    q.SetDatabaseName("data_base");
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : params) q.ParamByName(nome).SetAsInteger(valor);
    q.Open();
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next()) {
      std::string linha;
      for (const std::string& c : colunas) linha += q.FieldByName(c).AsString() + "|";
      linhas.push_back(linha);
    }
    return linhas;
  }
};

TEST_F(FichaTecnicaConsultasTest, TheProductsOfKeyOneAndTheChosenOneEachOnceInCodeOrder) {
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2602)");
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2601)");
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 101)");
  const std::vector<std::string> colunas = {"CODIGO_PRODUTO",
                                            "QTDE_PECAS_CAIXA",
                                            "CLASSIFICACAO_PESO_PECA",
                                            "PESO_MEDIO_CAIXA",
                                            "GTIM_13",
                                            "GTIM_14",
                                            "NUMERO_REVISAO",
                                            "DATA_REVISAO",
                                            "NOME_USUARIO_PD",
                                            "ID_HISTORICO_BLOQUEIO_MATERIAL",
                                            "NOME_USUARIO_APROVA",
                                            "CONTRA_MARCA_CLIENTE"};
  // 2601: its company-1 codes (not company 2's), the largest revision and
  // its date, the creator found ignoring case, blocking row 4203 (the
  // larger key on 15/05/2024) and its approver. 2602: no revision, so its
  // change date; no codes, creator or material.
  EXPECT_THAT(Linhas(ficha_tecnica::ProdutoPrincipal(),
                     {{"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_PRODUTO", 2601}}, colunas),
              ElementsAre("2601|6 à 8 pças|2,5 kg à 3,5 kg|20,8 kg|7891234567895|17891234567892|"
                          "002|18/06/2024|Paula Costa Pesquisa|4203|Quirino Alves Qualidade|N/A|",
                          "2602|2 à 4 pças|4 kg à 6 kg|18 kg|||000|03/02/2024||||N/A|"));
  // Company 2 reads its own GTIN-13; without key 1 only the chosen product.
  Exec("DELETE FROM NAVIR.CLAUSULA_IN");
  EXPECT_THAT(Linhas(ficha_tecnica::ProdutoPrincipal(),
                     {{"CODIGO_EMPRESA", 2}, {"SEQUENCIAL_PRODUTO", 2601}},
                     {"CODIGO_PRODUTO", "GTIM_13", "GTIM_14"}),
              ElementsAre("2601|7890000042031||"));
  EXPECT_THAT(
      Linhas(ficha_tecnica::Produto(), {{"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_PRODUTO", 2602}},
             {"CODIGO_PRODUTO", "DESCRICAO_MINISTERIO"}),
      ElementsAre("2602|Costela de bovino resfriada|"));
  // The code field's lookup binds the code as text (CODIGO_PRODUTO is a
  // VARCHAR2).
  db::TQuery q;
  q.SetDatabaseName("data_base");
  q.SQL().SetText(ficha_tecnica::kProdutoPorCodigo);
  q.ParamByName("CODIGO_PRODUTO").SetAsString("2602");
  q.Open();
  EXPECT_EQ(
      q.FieldByName("SEQUENCIAL_PRODUTO").AsString() + "|" + q.FieldByName("DESCRICAO").AsString(),
      "2602|Costela bovina resfriada");
}

TEST_F(FichaTecnicaConsultasTest, LanguagesStandardsPhotosAndTheFiscalData) {
  const std::map<std::string, int> p2601 = {{"SEQUENCIAL_PRODUTO", 2601}};
  EXPECT_THAT(
      Linhas(ficha_tecnica::kDescricaoIdiomas, p2601, {"NOME_COLUNA", "DESCRICAO_MINISTERIO"}),
      ElementsAre("Descrição Inglês|Frozen boneless beef striploin|",
                  "Descrição Espanhol|Bife de chorizo bovino congelado|"));
  EXPECT_THAT(Linhas(ficha_tecnica::Padrao('Q'), p2601, {"DESCRICAO"}),
              ElementsAre("pH entre 5,4 e 5,8|", "Temperatura interna até -12 °C|"));
  EXPECT_THAT(Linhas(ficha_tecnica::Padrao('M'), p2601, {"REFERENCIA"}),
              ElementsAre("RDC 331/2019|", "RDC 331/2019|"));
  // The photos' bytes are real files: a JPEG's and a PNG's signatures.
  db::TQuery q;
  q.SetDatabaseName("data_base");
  for (const auto& [tipo, nome, assinatura] :
       {std::tuple{"PR", "corte_2601.jpg", std::string("\xFF\xD8\xFF", 3)},
        std::tuple{"EP", "saco_2601.JPG", std::string("\xFF\xD8\xFF", 3)},
        std::tuple{"ES", "caixa_2601.png", std::string("\x89PNG", 4)}}) {
    q.Close();
    q.SQL().SetText(ficha_tecnica::Imagens(tipo));
    q.ParamByName("SEQUENCIAL_PRODUTO").SetAsInteger(2601);
    q.Open();
    ASSERT_FALSE(q.Eof()) << tipo;
    EXPECT_EQ(q.FieldByName("NOME_ARQUIVO").AsString(), nome);
    EXPECT_EQ(q.FieldByName("ARQUIVO").AsString().substr(0, assinatura.size()), assinatura) << tipo;
    q.Next();
    EXPECT_TRUE(q.Eof()) << tipo;
  }
  EXPECT_EQ(Linhas(ficha_tecnica::Imagens("PR"), {{"SEQUENCIAL_PRODUTO", 2602}}, {"NOME_ARQUIVO"}),
            std::vector<std::string>{"costela_2602.png|"});
  // The fiscal view's five "code - description" pairs beside the product's.
  EXPECT_THAT(Linhas(ficha_tecnica::kProdutoFiscal, p2601,
                     {"PRODUTO", "CLASSIFICACAO_FISCAL", "GRUPO_ICMS", "TIPO_EFD", "GENERO_EFD",
                      "CLASSIFICACAO_EFD", "TIPO_FRETE", "SUBSTITUICAO_PIS_COFINS"}),
              ElementsAre("2601 - Contrafilé bovino congelado|"
                          "4201 - Carnes desossadas de bovino, congeladas|4201 - Carnes exportação|"
                          "04 - Produto Acabado|02 - Carnes e miudezas, comestíveis|"
                          "4201 - Carne bovina|C|1|"));
  // Only the pending change; a null state reads as approved.
  EXPECT_THAT(Linhas(ficha_tecnica::kProdutoFiscalLog, p2601, {"USUARIO_ALTERACAO", "DESCRITIVO"}),
              ElementsAre("FISCAL01|NBM alterada.|"));
}

TEST_F(FichaTecnicaConsultasTest, NutritionRowsFillTheLeftHalfFirst) {
  const std::vector<std::string> colunas = {
      "LINHA",       "DESCRICAO_1",  "QUANTIDADE_1",       "PERCENTUAL_DIARIO_1",
      "DESCRICAO_2", "QUANTIDADE_2", "PERCENTUAL_DIARIO_2"};
  const std::map<std::string, int> p2601 = {{"SEQUENCIAL_PRODUTO", 2601}};
  // Five rows: half = 3 (2.5 rounded away from zero); rows 4 and 5 on the
  // right of lines 1 and 2, line 3's right half empty.
  EXPECT_THAT(
      Linhas(ficha_tecnica::kInformacaoNutricional, p2601, colunas),
      ElementsAre("1|Valor energético|191 kcal|10%|Carboidratos|0 g|0%|",
                  "2|Proteínas|21 g|28%|Sódio|55 mg|2%|", "3|Gorduras totais|12 g|22%||||"));
  Exec(
      "DELETE FROM NAVIR_VEN.TABELA_NUTRICIONAL WHERE ID_TABELA_NUTRICIONAL IN (4201, 4203, 4205)");
  EXPECT_THAT(Linhas(ficha_tecnica::kInformacaoNutricional, p2601, colunas),
              ElementsAre("1|Proteínas|21 g|28%|Carboidratos|0 g|0%|"));
  Exec("DELETE FROM NAVIR_VEN.TABELA_NUTRICIONAL WHERE ID_TABELA_NUTRICIONAL = 4204");
  EXPECT_THAT(Linhas(ficha_tecnica::kInformacaoNutricional, p2601, colunas),
              ElementsAre("1|Proteínas|21 g|28%||||"));
  EXPECT_THAT(
      Linhas(ficha_tecnica::kInformacaoNutricional, {{"SEQUENCIAL_PRODUTO", 2602}}, colunas),
      ElementsAre());
}

TEST_F(FichaTecnicaConsultasTest, PackagingMaterialsAreWalkedThroughComponentSheets) {
  const std::map<std::string, int> ft2601 = {{"ID_FICHA_TECNICA", 2601}};
  // The bag and the tape come from component sheet FT-4201; the raw
  // material there is no packaging.
  EXPECT_THAT(Linhas(ficha_tecnica::Embalagem('P'), ft2601, {"CODIGO_MATERIAL", "NOME"}),
              ElementsAre("4202|Saco termoencolhível a vácuo|"));
  EXPECT_THAT(Linhas(ficha_tecnica::Embalagem('S'), ft2601, {"CODIGO_MATERIAL", "NOME"}),
              ElementsAre("4203|Caixa de papelão 20 kg|", "4204|Fita adesiva|"));
  EXPECT_THAT(Linhas(ficha_tecnica::Embalagem('P'), {{"ID_FICHA_TECNICA", 0}}, {"NOME"}),
              ElementsAre());
  // A component sheet that leads back to the product's sheet.
  Exec(
      "INSERT INTO NAVIR_PCP.FICHA_TECNICA_ITEM (ID_FICHA_TECNICA_ITEM, ID_FICHA_TECNICA,"
      " ID_FICHA_TECNICA_COMPONENTE, ESPECIE) VALUES (4249, 4201, 2601, 'C')");
  try {
    Linhas(ficha_tecnica::Embalagem('P'), ft2601, {"NOME"});
    ADD_FAILURE() << "a cycle was walked";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("ORA-32044"));
  }
}

TEST_F(FichaTecnicaConsultasTest, RevisionsStartWithTheInclusionAndJoinTheirDescriptions) {
  EXPECT_THAT(Linhas(ficha_tecnica::kRevisao, {{"SEQUENCIAL_PRODUTO", 2601}},
                     {"NUMERO_REVISAO", "DESCRITIVO"}),
              ElementsAre("000|INCLUSÃO|", "001|Faixa de peso da peça;Nova embalagem primária|",
                          "002|Validade de 720 dias|"));
  // A description with a comma and one ending in a comma: every comma
  // becomes ";" and ";;" one ";".
  Exec(
      "UPDATE NAVIR_PCP.REVISAO_FICHA_TECNICA SET DESCRICAO = 'Peso, faixa,'"
      " WHERE ID_REVISAO_FICHA_TECNICA = 4201");
  EXPECT_THAT(Linhas(ficha_tecnica::kRevisao, {{"SEQUENCIAL_PRODUTO", 2601}},
                     {"NUMERO_REVISAO", "DESCRITIVO"}),
              ElementsAre("000|INCLUSÃO|", "001|Peso; faixa;Nova embalagem primária|",
                          "002|Validade de 720 dias|"));
  EXPECT_THAT(Linhas(ficha_tecnica::kRevisao, {{"SEQUENCIAL_PRODUTO", 2602}},
                     {"NUMERO_REVISAO", "DESCRITIVO"}),
              ElementsAre("000|INCLUSÃO|"));
}

}  // namespace
