// The bank-slip field-mapping lists: their entries after the unit's
// initialization and their release at finalization. Figures and entries are
// those of the bank-slip API's field tables.
#include <gtest/gtest.h>

#include "UDeDadosParaJSON.h"

namespace UDeDadosParaJSON {
namespace {

// Gives each test its own freshly built lists. TearDown also runs after a failed ASSERT, so one
// test's failure leaves no lists behind for the next, where Initialization would otherwise keep
// the old ones.
class BankSlipFields : public ::testing::Test {
 protected:
  void SetUp() override { Initialization(); }
  void TearDown() override { Finalization(); }
};

TEST_F(BankSlipFields, ListsInTableOrder) {
  struct Case {
    // A reference to the variable, since a unique_ptr cannot be copied into the table. SetUp has
    // filled it before the table is made.
    const std::unique_ptr<rtl::TStringList>& list;
    int count;
    int index;
    const char* key;
    const char* column;
    const char* api;
    TJSONTipoCampo type;
  };
  using T = TJSONTipoCampo;
  // Samples the first and last rows of the longest list, and rows of the others where the type or
  // the key kind changes. Where the line is an API field, both names are expected empty; where it
  // is a column, key and column agree.
  const Case cases[] = {
      {CamposTitulo, 58, 0, "LOCAL_PAGAMENTO", "LOCAL_PAGAMENTO", "TituloLocalPagamento",
       T::tpString},
      {CamposTitulo, 58, 13, "SacadoEnderecoPais", "SacadoEnderecoPais", "SacadoEnderecoPais",
       T::tpString},
      {CamposTitulo, 58, 25, "", "", "TituloCodDesconto", T::tpString},
      {CamposTitulo, 58, 57, "", "", "TituloTipoCobranca", T::tpString},
      {CamposImpressao, 1, 0, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO",
       "TipoImpressao", T::tpInteger},
      {CamposCedente, 11, 10, "CedenteEmail", "", "", T::tpString},
      {CamposConta, 10, 8, "ContaValidacaoAtiva", "", "", T::tpBoolean},
      {CamposConvenio, 15, 8, "Conta", "", "", T::tpInteger},
      {CamposConvenio, 15, 9, "ConvenioDensidaDeRemessa", "", "", T::tpInteger},
      {CamposConvenio, 15, 14, "ConvenioNossoNumeroBanco", "", "", T::tpBoolean},
  };
  for (const Case& c : cases) {
    // Ends the test before the next lines dereference a missing list.
    ASSERT_NE(c.list, nullptr);
    EXPECT_EQ(c.list->Count(), c.count) << c.key;
    // A sorted list would reorder its lines, and indexes would no longer match table positions.
    EXPECT_FALSE(c.list->Sorted());
    EXPECT_EQ(c.list->Strings(c.index), c.key);
    const TDeDadosParaJSON& entry = Entrada(*c.list, c.index);
    EXPECT_EQ(entry.NomeColunaDataSet(), c.column) << c.key;
    EXPECT_EQ(entry.NomeColunaAPI(), c.api) << c.key;
    EXPECT_EQ(entry.TipoDoCampoJSON(), c.type) << c.key;
  }
  // Finds the row by its key instead of its index, the way a column name leads to its API field.
  const TDeDadosParaJSON& valor = Entrada(*CamposTitulo, CamposTitulo->IndexOf("VALOR"));
  EXPECT_EQ(valor.NomeColunaAPI(), "TituloValor");
  EXPECT_EQ(valor.TipoDoCampoJSON(), T::tpMoney);
}

// Rows without a column must survive as separate lines although they share the empty key; a list
// that dropped duplicates would keep one of the 26.
TEST_F(BankSlipFields, EmptyKeysKeptAndNoDateTypes) {
  std::vector<std::string> unkeyed;
  for (int i = 0; i < CamposTitulo->Count(); ++i) {
    if (CamposTitulo->Strings(i).empty())
      unkeyed.push_back(Entrada(*CamposTitulo, i).NomeColunaAPI());
  }
  ASSERT_EQ(unkeyed.size(), 26u);
  EXPECT_EQ(unkeyed.front(), "TituloCodDesconto");
  // The second unkeyed row is three lines after the first, at 28, because the two rows between
  // them have columns.
  EXPECT_EQ(unkeyed[1], "TituloCodDesconto2");
  EXPECT_EQ(unkeyed.back(), "TituloTipoCobranca");
  // Goes over the variables' addresses, which lets one loop serve all five lists without taking
  // ownership.
  for (const auto* list :
       {&CamposTitulo, &CamposImpressao, &CamposCedente, &CamposConta, &CamposConvenio}) {
    for (int i = 0; i < (*list)->Count(); ++i) {
      const TJSONTipoCampo type = Entrada(**list, i).TipoDoCampoJSON();
      EXPECT_NE(type, TJSONTipoCampo::tpNumeric);
      EXPECT_NE(type, TJSONTipoCampo::tpDate);
      EXPECT_NE(type, TJSONTipoCampo::tpDateTime);
    }
  }
  // A date column is still written as a string.
  EXPECT_EQ(Entrada(*CamposTitulo, CamposTitulo->IndexOf("DATA_EMISSAO")).TipoDoCampoJSON(),
            TJSONTipoCampo::tpString);
}

// Uses no fixture, because it calls the two functions itself and counts around them.
TEST(BankSlipFieldsLifetime, FinalizationFreesEveryEntryOnceAndEmptiesTheVariables) {
  // A baseline rather than zero, so that entries alive for another reason do not upset the
  // figures.
  const int before = TDeDadosParaJSON::LiveCount();
  Initialization();
  // One entry per row of the five tables: 58 + 1 + 11 + 10 + 15 = 95.
  EXPECT_EQ(TDeDadosParaJSON::LiveCount() - before, 95);
  Finalization();
  EXPECT_EQ(TDeDadosParaJSON::LiveCount(), before);
  for (const auto* list :
       {&CamposTitulo, &CamposImpressao, &CamposCedente, &CamposConta, &CamposConvenio}) {
    EXPECT_EQ(*list, nullptr);
  }
  Finalization();  // empty variables: nothing to do
  EXPECT_EQ(TDeDadosParaJSON::LiveCount(), before);
  Initialization();  // a new load builds fresh lists
  EXPECT_EQ(CamposConvenio->Count(), 15);
  EXPECT_EQ(TDeDadosParaJSON::LiveCount() - before, 95);
  Finalization();
}

}  // namespace
}  // namespace UDeDadosParaJSON
