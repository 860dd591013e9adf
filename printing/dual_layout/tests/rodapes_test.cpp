// The certificate form's footer blocks of the compact editions, in-process
// on a form the host's code builds and prepares for loading list 1, order 2
// (two rows, customer Comercial Boreal, plants 1234 and 5678 through the
// lots' production lines, 2345 through a lot the test adds). Today is
// 2026-03-20. Each golden dump holds one page per variant of its block, in
// the order of the test's table, and was checked by hand, line by line,
// against the block's layout table for that variant: every text at its
// line and column (plus DeslocamentoColuna, 0 here), font set 16 on the
// date group and 8 on edObsGeral, totals ",0.000" in 15 and ",0.00" in 9
// (12 and 10 in the certificate block), the SIF list 5 columns apart.
#include <functional>

#include "dual_layout_fixture.h"
#include "golden.h"
#include "textprint/output.h"

namespace {

using namespace dual_layout_testing;
using dual_layout_host::ExpectGolden;

class RodapesTest : public DualLayoutTest {
 protected:
  void SetUp() override {
    DualLayoutTest::SetUp();
    rtl::SetClock([] { return rtl::EncodeDate(2026, 3, 20) + 0.25; });
    database::testing::OpenAs(path, "NAVIR_PCP")
        ->Execute(
            "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, "
            "CODIGO_SIF, PESO, ID_LINHA_PRODUCAO) VALUES (2183, 218, '2345', 10, 21)");
    owner->Execute("UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = '" + Observation() +
                   "' WHERE SEQUENCIAL_PEDIDO = 2");
  }

  // 200 characters: "a" * 82, "b" * 82, "c" * 36, with a line break in
  // the first slice.
  static std::string Observation() {
    return std::string(40, 'a') + "\n" + std::string(41, 'a') + std::string(82, 'b') +
           std::string(36, 'c');
  }

  void SetMetodo(const char* metodo) {
    database::testing::OpenAs(path, "NAVIR")
        ->Execute(std::string("UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = ") + metodo);
  }

  // Prepares the form, then for each variant sets it up, prints `block`
  // on a page of its own and returns the dump.
  std::string Pages(const Choices& choices, void (TF_CertificadoInspecao::*block)(),
                    const std::vector<std::function<void()>>& variants) {
    host::CarregaRomaneio(*form, 1);
    Choices all = {{"DBGrid2", "2"},
                   {"edtNLacre", "L-5"},
                   {"VexlorDateTimeEdit3", "06:30:00"},
                   {"edObsGeral", "Observação geral"},
                   {"edGrau1", "-18"},
                   {"edit_data_emissao", "15/03/2026"}};
    all.insert(all.end(), choices.begin(), choices.end());
    host::AplicaEscolhas(*form, all);
    host::PreparaImpressao(*form, *form->RDprint1);
    form->Q_Relatorio->Last();
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) form->RDprint1->IniciaPagina();
      form->QuantidadeTotal = 4;
      form->PesoTotal = 2501.25;
      form->QuantidadeRodape = 3;
      form->PesoRodape = 1200.5;
      variants[i]();
      (form->*block)();
    }
    form->RDprint1->Fechar();
    return textprint::PageDump(form->RDprint1->Pages());
  }

  std::function<void()> Metodo(const char* metodo, std::function<void()> more = {}) {
    return [this, metodo, more] {
      SetMetodo(metodo);
      if (more) more();
    };
  }
  std::function<void()> Split() {
    return [this] { form->CheckBox2->SetChecked(true); };
  }
  std::function<void()> DataFlag(int value) {
    return [this, value] {
      owner->Execute("UPDATE NAVIR_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = " +
                     std::to_string(value));
      form->Q_Verifica_Imprime_Dados->Close();
      form->Q_Verifica_Imprime_Dados->Open();
    };
  }
};

const Choices kSplit = {{"edtPontoEmbarque", "Cais 3"},
                        {"edtRemetente", "Remetente D"},
                        {"edtMarca", "Marca D"},
                        {"edtEstabelecimentoOrigem", "Origem D"},
                        {"edtEmbarcador", "Embarcador D"}};

// Silvek and Orimbu: not "METODO_C" (no origin, "S.I.F." then the list,
// the date group on two lines, copies at their other column); the same with
// CheckBox2 (the split edits, the origin edit); "METODO_C" (the totals
// copied from QuantidadeTotal and PesoTotal, origin MARCA + " - S.I.F " +
// SIF, the list "," + SIF without label, the observation in two slices of
// 82, the last 36 characters not printed, the date group on one line).
TEST_F(RodapesTest, SilvekAndOrimbuGuideBlocks) {
  struct Case {
    const char* golden;
    void (TF_CertificadoInspecao::*block)();
  };
  for (const Case& c : std::vector<Case>{
           {"rodape_guia_silvek.dump", &TF_CertificadoInspecao::ImprimeRodapeGuiaSilvek},
           {"rodape_guia_orimbu.dump", &TF_CertificadoInspecao::ImprimeRodapeGuiaOrimbu}}) {
    SCOPED_TRACE(c.golden);
    ExpectGolden(c.golden,
                 Pages(kSplit, c.block, {Metodo("NULL"), Split(), Metodo("'METODO_C'", [this] {
                                           form->CheckBox2->SetChecked(false);
                                         })}));
    EXPECT_EQ(form->QuantidadeRodape, 4);
    EXPECT_EQ(form->PesoRodape, 2501.25);
    EXPECT_EQ(form->DeslocamentoColuna, 0);
    EXPECT_TRUE(form->Q_SIF->Eof());
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
    SetMetodo("NULL");
  }
}

// The alternative and the Parul guide blocks print the totals as they
// stand, under any billing method; the year as two digits ("26"). The Parul
// block prints copies of 0; at 136 columns its year (143) is refused.
TEST_F(RodapesTest, AlternativeAndParulGuideBlocks) {
  struct Case {
    const char* golden;
    void (TF_CertificadoInspecao::*block)();
  };
  for (const Case& c : std::vector<Case>{
           {"rodape_guia_alternativo.dump", &TF_CertificadoInspecao::ImprimeRodapeGuiaAlternativo},
           {"rodape_guia_parul.dump", &TF_CertificadoInspecao::ImprimeRodapeGuiaParul}}) {
    SCOPED_TRACE(c.golden);
    const std::string dump =
        Pages({{"edVias", "0"}}, c.block, {Metodo("NULL"), Metodo("'METODO_C'")});
    ExpectGolden(c.golden, dump);
    const std::size_t second = dump.find("page 2:");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(dump.substr(dump.find('\n') + 1, second - dump.find('\n') - 1),
              dump.substr(dump.find('\n', second) + 1));
    EXPECT_EQ(form->QuantidadeRodape, 3);
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
    SetMetodo("NULL");
  }
  form->RDprint1->SetTamanhoQteColunas(136);
  const std::string narrow =
      Pages({}, &TF_CertificadoInspecao::ImprimeRodapeGuiaParul, {Metodo("NULL")});
  EXPECT_NE(narrow.find("x    40  143    16 \"26\" refused"), std::string::npos) << narrow;
}

// The certificate block: "METODO_C" without and with the data flag, then
// not "METODO_C" without and with it.
TEST_F(RodapesTest, OrimbuCertificateBlock) {
  ExpectGolden("rodape_certificado_orimbu.dump",
               Pages({}, &TF_CertificadoInspecao::ImprimeRodapeCertificadoOrimbu,
                     {Metodo("'METODO_C'", DataFlag(0)), Metodo("'METODO_C'", DataFlag(1)),
                      Metodo("NULL", DataFlag(0)), Metodo("NULL", DataFlag(1))}));
  EXPECT_EQ(form->DeslocamentoColuna, 0);
}

// The SIF list with the host's shift: three entries 5 columns apart from the
// start column plus the shift, the texts after it at their column plus the
// same shift, the shift back afterwards; an empty Q_SIF prints only the
// label (otherwise) or nothing ("METODO_C"); a failing Q_SIF ends the block
// with its error and leaves the shift as it was.
TEST_F(RodapesTest, SifListAndTheColumnShift) {
  auto at = [](const std::string& dump, int line, int column) {
    char key[24];
    std::snprintf(key, sizeof key, "%7d %4d ", line, column);
    const std::size_t p = dump.find(key);
    return p == std::string::npos ? std::string("<nothing>")
                                  : dump.substr(p + 19, dump.find('\n', p) - p - 19);
  };
  const std::string shifted =
      Pages({}, &TF_CertificadoInspecao::ImprimeRodapeGuiaOrimbu,
            {Metodo("'METODO_C'", [this] { form->DeslocamentoColuna = 3; })});
  EXPECT_EQ(at(shifted, 28, 55), "\",1234\"");
  EXPECT_EQ(at(shifted, 28, 60), "\",2345\"");
  EXPECT_EQ(at(shifted, 28, 65), "\",5678\"");
  EXPECT_EQ(at(shifted, 28, 100), "\"Frigorífico Demonstração Ltda\"");
  EXPECT_EQ(form->DeslocamentoColuna, 3);

  for (const char* metodo : {"NULL", "'METODO_C'"}) {
    form->Free();
    form = host::CriaCertificadoInspecao(vcl::Application());
    const std::string empty =
        Pages({}, &TF_CertificadoInspecao::ImprimeRodapeGuiaSilvek,
              {Metodo(metodo, [this] { connection->Execute("DELETE FROM NAVIR.CLAUSULA_IN"); })});
    EXPECT_EQ(at(empty, 26, 45), std::string(metodo) == "NULL" ? "\"S.I.F.\"" : "<nothing>");
    EXPECT_EQ(at(empty, 26, 50) + at(empty, 26, 52), "<nothing><nothing>");
  }

  form->Free();
  form = host::CriaCertificadoInspecao(vcl::Application());
  EXPECT_ANY_THROW(
      Pages({}, &TF_CertificadoInspecao::ImprimeRodapeGuiaSilvek, {Metodo("'METODO_C'", [this] {
              form->DeslocamentoColuna = 7;
              form->Q_SIF->Close();
              form->Q_SIF->SQL().Clear();
              form->Q_SIF->SQL().Add("SELECT sif FROM NAVIR.SEM_TABELA");
            })}));
  EXPECT_EQ(form->DeslocamentoColuna, 7);
  form->RDprint1->Fechar();
}

}  // namespace
