// The editions of the certificate form that change its memo, in-process on
// the form the host's code builds: what a print leaves in the memo and in
// the "DIVERSOS" flags.
#include <gtest/gtest.h>

#include "ImpressaoEdicoesSimples.h"
#include "dual_layout_fixture.h"
#include "textprint/output.h"

namespace {

using dual_layout_testing::DualLayoutTest;
using Edition = void (*)(TF_CertificadoInspecao*&);

class EdicoesSimplesTest : public DualLayoutTest {
 protected:
  // Prepares loading list 1, order 1, with `memo` typed, as the host does.
  // Run opens a report on RDprint2, runs `edition` and closes the report
  // however the edition ends.
  void Prepare(const std::string& memo) {
    host::CarregaRomaneio(*form, 1);
    host::AplicaEscolhas(*form, {{"DBGrid2", "1"}, {"Memo1", memo}});
    host::PreparaImpressao(*form, *form->RDprint2);
    form->RDprint2->Fechar();
  }
  std::string Run(Edition edition) {
    struct Fecha {
      textprint::TRDprint& rd;
      ~Fecha() { rd.Fechar(); }
    } fecha{*form->RDprint2};
    form->RDprint2->Abrir();
    edition(form);
    return textprint::PageDump(form->RDprint2->Pages());
  }
};

struct Guide {
  const char* name;
  Edition edition;
  bool trimmed;  // the memo comes back trimmed
};
const Guide kGuides[] = {
    {"Pendaro", ImprimeGuiaTransitoPendaro, false},
    {"Belkan", ImprimeGuiaTransitoBelkan, false},
    {"Belkan Para", ImprimeGuiaTransitoBelkanPara, true},
};
const Guide kVoltrina{"Voltrina", ImprimeGuiaTransitoVoltrina, true};

// A second print gives the first one's pages, the order observation
// appended once; the memo keeps its typed text (Belkan Para: trimmed, so
// blank lines around it print only the first time).
TEST_F(EdicoesSimplesTest, PrintingTwiceGivesTheSamePages) {
  const std::string typed = "\n  LINHA DIGITADA  \n";
  for (const Guide& g : kGuides) {
    SCOPED_TRACE(g.name);
    Prepare(typed);
    const std::string first = Run(g.edition);
    EXPECT_EQ(form->Memo1->Text(), g.trimmed ? "LINHA DIGITADA" : typed);
    EXPECT_EQ(Run(g.edition), first);
  }
  // Without an order observation the memo is printed as typed.
  connection->Execute(
      "UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = '  ' WHERE SEQUENCIAL_PEDIDO = 1");
  Prepare(typed);
  const std::string first = Run(ImprimeGuiaTransitoBelkanPara);
  const std::string second = Run(ImprimeGuiaTransitoBelkanPara);
  EXPECT_NE(first, second);
  EXPECT_EQ(Run(ImprimeGuiaTransitoBelkanPara), second);
  EXPECT_EQ(form->Memo1->Text(), "LINHA DIGITADA");
}

// A print that a failing statement ends (here a column the report query
// lacks) gives the memo its text back, so the next print does not append
// the order observation a second time.
TEST_F(EdicoesSimplesTest, FailingPrintGivesTheMemoItsTextBack) {
  for (const Guide& g : {kGuides[0], kGuides[1], kGuides[2], kVoltrina}) {
    SCOPED_TRACE(g.name);
    Prepare(" TEXTO ");
    db::TQuery& q = *form->Q_Relatorio;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(
        "SELECT 'X' DESCRICAO, 1 PESO, 1 QUANTIDADE, 'OBS DO PEDIDO' OBSERVACAO_CERTIFICADO,"
        " 'C' CONSIGNATARIO, 'R' REMETENTE, 'E' EMBARCADOR, SYSDATE DATA_EMISSAO,"
        " 1 CODIGO_EMPRESA FROM DUAL");
    q.Open();
    EXPECT_THROW(Run(g.edition), rtl::Exception);
    EXPECT_EQ(form->Memo1->Text(), g.trimmed ? "TEXTO" : " TEXTO ");
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
  }
}

// The Voltrina guide clears both "DIVERSOS" flags when it ends; a failing
// print keeps them and still gives the memo its text back, trimmed.
TEST_F(EdicoesSimplesTest, VoltrinaClearsTheDiversosFlags) {
  Prepare(" MEMO ");
  form->Diversos = true;
  form->DiversosVerificado = true;
  Run(ImprimeGuiaTransitoVoltrina);
  EXPECT_FALSE(form->Diversos);
  EXPECT_FALSE(form->DiversosVerificado);
  EXPECT_EQ(form->Memo1->Text(), "MEMO");

  Prepare(" MEMO ");
  form->Q_Relatorio->Close();
  form->Q_Relatorio->SQL().Clear();
  form->Q_Relatorio->SQL().Add(
      "SELECT 'X' DESCRICAO, 'OBS' OBSERVACAO_CERTIFICADO, 'C' CONSIGNATARIO, 'R' REMETENTE,"
      " 'E' EMBARCADOR, 1 CODIGO_EMPRESA FROM DUAL");
  form->Q_Relatorio->Open();
  form->Diversos = true;
  form->DiversosVerificado = true;
  EXPECT_THROW(Run(ImprimeGuiaTransitoVoltrina), rtl::Exception);
  EXPECT_TRUE(form->Diversos);
  EXPECT_TRUE(form->DiversosVerificado);
  EXPECT_EQ(form->Memo1->Text(), "MEMO");
}

}  // namespace
