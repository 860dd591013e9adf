// The P family in-process, on a certificate form the host's code builds
// and prepares: what the editions leave behind (the order selection of key
// 0, the statement of Q_Relatorio, the memo's text), also after a failing
// statement.
#include <gtest/gtest.h>

#include "FamiliaP.h"
#include "dual_layout_fixture.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace {

using dual_layout_testing::Choices;
using dual_layout_testing::Edition;

class FamiliaPTest : public dual_layout_testing::DualLayoutTest {
 protected:
  void PrintP(Edition edition, int romaneio, const Choices& choices) {
    Print(edition, romaneio, choices, form->RDprint2);
  }
  std::string KeyZero() {
    return Value(
        "SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO) FROM NAVIR.CLAUSULA_IN "
        "WHERE CHAVE = 0");
  }
  std::vector<std::string> Statement() {
    std::vector<std::string> lines;
    for (int i = 0; i < form->Q_Relatorio->SQL().Count(); ++i) {
      lines.push_back(form->Q_Relatorio->SQL()[i]);
    }
    return lines;
  }
};

// The PitocorNorte certificate rebuilds key 0 from the grid: a stray entry
// the host left goes, the three selected orders of four stay; the report
// query keeps the Veldrin statement after the print.
TEST_F(FamiliaPTest, PitocorNorteCertificateRebuildsTheSelection) {
  host::CarregaRomaneio(*form, 31);
  host::AplicaEscolhas(*form, {{"DBGrid2", "31,32,34"}});
  host::PreparaImpressao(*form, *form->RDprint2);
  connection->Execute("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 33)");
  ASSERT_EQ(KeyZero(), "31,32,33,34");
  ImprimeCertificadoSanitarioPitocorNorte(form);
  form->RDprint2->Fechar();
  EXPECT_EQ(KeyZero(), "31,32,34");
  EXPECT_EQ(Statement(), editions::LinhasConsultaP(editions::ConsultaP::Veldrin));
  EXPECT_TRUE(form->Q_Relatorio->Eof());
}

// Every guide gives Memo1 its text back, and the Pitocor and Veldrin guides
// leave their statements on Q_Relatorio (one line, line by line).
TEST_F(FamiliaPTest, GuidesGiveTheMemoBackAndKeepTheirStatements) {
  const std::string memo =
      "  Observação da guia,\r\nem duas linhas com bastante texto para quebrar "
      "a linha do memo mais de uma vez.  ";
  struct Case {
    const char* name;
    Edition edition;
    std::vector<std::string> statement;
  };
  const Case cases[] = {
      {"Pitocor", ImprimeGuiaTransitoPitocor, {editions::ConsultaGuiaPitocor()}},
      {"PitocorNorte", ImprimeGuiaTransitoPitocorNorte, {}},
      {"Veldrin", ImprimeGuiaTransitoVeldrin,
       editions::LinhasConsultaP(editions::ConsultaP::Veldrin)},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> host_statement = Statement();
    form->Memo1->SetText(memo);
    PrintP(c.edition, 31, {{"DBGrid2", "31,33"}});
    EXPECT_EQ(form->Memo1->Text(), memo) << c.name;
    EXPECT_EQ(Statement(), c.statement.empty() ? host_statement : c.statement) << c.name;
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// A failing Veldrin statement passes on as an exception: Memo1 keeps its
// text and key 0 the orders written before the failure.
TEST_F(FamiliaPTest, VeldrinGuideFailingStatement) {
  owner->Execute("DROP TABLE NAVIR_VEN.COMPOSICAO_CERTIFICADO");
  form->Memo1->SetText("texto do usuário");
  EXPECT_THROW(PrintP(ImprimeGuiaTransitoVeldrin, 31, {{"DBGrid2", "32"}}), rtl::Exception);
  EXPECT_EQ(form->Memo1->Text(), "texto do usuário");
  EXPECT_EQ(KeyZero(), "32");
}

// The statements differ from one another exactly as the editions ask: the
// Veldrin certificate's adds the note's row count after the outer
// ENDERECO_DESTINO and the order's observation after PED.SEQUENCIAL_PEDIDO
// in the inner select and its grouping; the guide statement is one line.
TEST(ConsultasPTest, StatementsDifferOnlyWhereTheEditionsAsk) {
  using editions::ConsultaP;
  const std::vector<std::string> veldrin = editions::LinhasConsultaP(ConsultaP::Veldrin);
  const std::vector<std::string> observacao =
      editions::LinhasConsultaP(ConsultaP::VeldrinObservacao);
  std::vector<std::string> added;
  for (std::size_t i = 0; i < observacao.size(); ++i) {
    if (i - added.size() >= veldrin.size() || observacao[i] != veldrin[i - added.size()]) {
      added.push_back(rtl::Trim(observacao[i - 1]) + " | " + rtl::Trim(observacao[i]));
    }
  }
  EXPECT_EQ(added,
            (std::vector<std::string>{
                ", DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, "
                "'DIVERSOS') ENDERECO_DESTINO | , COUNT(1) OVER(PARTITION BY NOTAS) QTDE_ITEM_NOTA",
                ", PED.SEQUENCIAL_PEDIDO SEQUENCIAL_PEDIDO | , PED.OBSERVACAO_CERTIFICADO "
                "OBSERVACAO_CERTIFICADO",
                ", PED.SEQUENCIAL_PEDIDO | , PED.OBSERVACAO_CERTIFICADO"}));

  const std::vector<std::string> guia = editions::LinhasConsultaP(ConsultaP::Guia);
  std::string uma_linha;
  for (const std::string& l : guia) uma_linha += (uma_linha.empty() ? "" : " ") + l;
  EXPECT_EQ(editions::ConsultaGuiaPitocor(), uma_linha);
  auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if (rtl::Trim(l) == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(guia, ", EMPRESA.SIF SIF") && !has(veldrin, ", EMPRESA.SIF SIF"));
  EXPECT_TRUE(has(veldrin, ", PROD.SIF SIF") && !has(guia, ", PROD.SIF SIF"));
  EXPECT_TRUE(has(guia, ", PROD.SEQUENCIAL_PRODUTO") && !has(veldrin, ", PROD.SEQUENCIAL_PRODUTO"));
  EXPECT_TRUE(has(veldrin, ", NOTA.NOTA_SAIDA") && !has(guia, ", NOTA.NOTA_SAIDA"));
  EXPECT_EQ(guia.back(), " ORDER BY CODIGO_PRODUTO");
  EXPECT_EQ(veldrin.back(), " ORDER BY NOTAS, CODIGO_PRODUTO");
}

}  // namespace
