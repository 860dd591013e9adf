// The P family in-process, on a certificate form the host's code builds
// and prepares: what the editions leave behind (the order selection of key
// 0, the statement of Q_Relatorio, the memo's text), also after a failing
// statement.
#include <gtest/gtest.h>

#include "FamiliaP.h"
#include "dual_layout_fixture.h"
#include "rtl/exceptions.h"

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

}  // namespace
