// The eight dual-layout editions of the Ibrumel, Parul and Tocavela plants
// and of the Riventa, Selvora and Colvado plants as people run them through
// the host, on the demo loading lists (some orders cut to fewer rows).
//
// Each golden dump was checked by hand, line by line, against its
// edition's layout tables: the item rows (description, weight ",0.000" in
// 15, quantity ",0.00" in 10, kind of package) at the edition's columns on
// the lines of its item area, the observation slices and fill lines at the
// slice column, and every footer text at the line and column its table
// gives for that layout and copy. The comment of each test names what the
// dump shows beyond that.
#include <string>

#include "host_print.h"

namespace {

using namespace dual_layout_host;
using EditionsHostTest = HostPrintTest;

// 99 characters, and order 1's observation of 100: 200 with the blank.
const char* kMemo99 =
    "Observação do corpo da guia: produto de origem animal inspecionado, transporte "
    "refrigerado em baús.";

// The footer's grades, seal number and seal time.
const std::string kFooter = "edGrau1=-18 edtNLacre=L-90 VexlorDateTimeEdit3=06:30:00";

// Ibrumel certificate, edible, order 1 cut to eleven rows, 200 characters
// of observation (b = 2, e = 26): page 1 rows 1 to 10 on 17 to 26 and the
// slices on 27 and 28 right after row 10, a page footer on 29 to 47 with
// row 11's notes and plates (PLACA_VEICULO at 34); page 2 row 11 on 17, fill
// lines 18 to 26, the observation rebuilt from the last row on 27 and 28,
// the final footer. City at 64, month at 117, year at 150. Every row
// stamped.
TEST_F(EditionsHostTest, IbrumelCertificateElevenRowsAndTheObservationRebuilt) {
  KeepRows(1, 11);
  const HostRun r = PrintGolden(
      "ibrumel_certificado_11.dump", "ex_impressao_certificado_sanitario_dunmora_ibrumel", 1,
      "DBGrid2=1 edCertificado=31 edit_data_emissao=15/03/2026 " + kFooter + " " + Memo(kMemo99));
  EXPECT_EQ(Stamped("C", 31), LotsOf(1, 1, 11));
}

// Ibrumel certificate, edible, order 7's twenty-two rows with 200
// characters: the observation on 27 and 28 of page 1 only; page 2 holds
// rows 11 to 22 on 17 to 28, so the rebuilt text finds no line. Then the
// non-edible layout on order 8 cut to three rows: fill lines 20 to 28 and
// the city at 62, not 64.
TEST_F(EditionsHostTest, IbrumelCertificateTwentyTwoRowsAndTheNonEdibleCity) {
  SetObservation(7,
                 "Lote de exportação Atlântica: produto congelado e mantido a -18 graus, "
                 "abatido sob inspeção federal.");
  const HostRun r = PrintGolden("ibrumel_certificado_22.dump",
                                "ex_impressao_certificado_sanitario_dunmora_ibrumel", 3,
                                "DBGrid2=7 edit_data_emissao=15/03/2026 " + Memo(kMemo99));

  KeepRows(8, 73);
  const HostRun n = PrintGolden("ibrumel_certificado_nao_comestivel_3.dump",
                                "ex_impressao_certificado_sanitario_dunmora_ibrumel", 3,
                                "DBGrid2=8 edit_data_emissao=15/03/2026");
  EXPECT_EQ(At(n.dump, "page 1:", 47, 62), "     47   62    64 \"                Rio Claro - GO\"");
}

// Ibrumel guide, edible, order 1's seventeen rows and its observation of
// 100 characters (b = 1, e = 27): page 1 rows 1 to 11 on 17 to 27 and the
// slice on 28; page 2 rows 12 to 17 on 17 to 22, fill lines 23 to 27, the
// rebuilt slice on 28; right-hand footer texts of lines 33 to 41 at 107,
// the quantity at 106, plates at 34. Only the first row's lots stamped.
// With IMPRIME_DADOS_CERTIFICADO 1 only the final footer's year moves, to
// 148. The non-edible layout (order 3) puts the plates at 37.
TEST_F(EditionsHostTest, IbrumelGuideFooterCopies) {
  const std::string choices =
      "DBGrid2=1 VexlorRadioGroup1=0 edCertificado=32 "
      "edit_data_emissao=15/03/2026 " +
      kFooter;
  const HostRun r =
      PrintGolden("ibrumel_guia_17.dump", "ex_impressao_guia_transito_dunmora_ibrumel", 1, choices);
  EXPECT_EQ(Stamped("G", 32), LotsOf(1, 1, 1));
  EXPECT_EQ(StampedCount(), "1");

  SetDataFlag(1, 1);
  const HostRun flag = Print("ex_impressao_guia_transito_dunmora_ibrumel", 1, choices);
  ASSERT_EQ(flag.status, 0) << flag.err;
  const std::string year = "     47  150    64 \"2026\"";
  std::string expected = r.dump;
  expected.replace(r.dump.rfind(year), year.size(), "     47  148    64 \"2026\"");
  EXPECT_EQ(flag.dump, expected);

  const HostRun n = PrintGolden("ibrumel_guia_nao_comestivel_3.dump",
                                "ex_impressao_guia_transito_dunmora_ibrumel", 2,
                                "DBGrid2=3 edit_data_emissao=16/03/2026");
  EXPECT_EQ(At(n.dump, "page 1:", 39, 37), "     39   37    64 \"ROD: ABC1D23\"");
}

// Parul certificate, order 1 cut to ten rows without its observation, 1000
// characters of Memo1 (b = 0, e = 16): rows on 16 to 25, eight slices of 120 on 26 to 33 (units
// 001 to 096), the last 40 characters not printed; the Dunmora edible
// footer tables on 35 to 50. The same rows made non-edible print the same
// page.
TEST_F(EditionsHostTest, ParulCertificateTenRowsAndAThousandCharacters) {
  KeepRows(1, 10);
  SetObservation(1, "");
  const std::string choices = "DBGrid2=1 edCertificado=33 edit_data_emissao=15/03/2026 " + kFooter +
                              " " + Memo(Numbered(1000));
  const HostRun r = PrintGolden("parul_certificado_10.dump",
                                "ex_ImpressaoCertificadoSanitarioDunmoraParul", 1, choices);
  EXPECT_EQ(Stamped("C", 33), LotsOf(1, 1, 10));

  Exec("NAVIR_VEN", "UPDATE NAVIR_VEN.PRODUTO SET COMESTIVEL = 0 WHERE SEQUENCIAL_PRODUTO <= 10");
  const HostRun n = Print("ex_ImpressaoCertificadoSanitarioDunmoraParul", 1, choices);
  ASSERT_EQ(n.status, 0) << n.err;
  EXPECT_EQ(n.dump, r.dump);
}

// Parul guide: the same ten rows and 1000 characters as the certificate,
// on the same page; only the first row's lots stamped. With
// IMPRIME_DADOS_CERTIFICADO 1 the edible final footer's year moves to 148.
TEST_F(EditionsHostTest, ParulGuideTenRowsAndTheFlag) {
  KeepRows(1, 10);
  SetObservation(1, "");
  const std::string choices =
      "DBGrid2=1 VexlorRadioGroup1=0 edCertificado=34 "
      "edit_data_emissao=15/03/2026 " +
      kFooter + " " + Memo(Numbered(1000));
  const HostRun r =
      PrintGolden("parul_certificado_10.dump", "ex_ImpressaoGuiaTransitoDunmoraParul", 1, choices);
  EXPECT_EQ(Stamped("G", 34), LotsOf(1, 1, 1));
  EXPECT_EQ(StampedCount(), "1");

  SetDataFlag(1, 1);
  const HostRun flag = Print("ex_ImpressaoGuiaTransitoDunmoraParul", 1, choices);
  ASSERT_EQ(flag.status, 0) << flag.err;
  EXPECT_EQ(flag.dump,
            Replaced(r.dump, "     50  150    64 \"2026\"", "     50  148    64 \"2026\""));
}

// Tocavela certificate, twenty rows, no observation, seal time 0. Non-edible
// (order 8): the page-break footer (copy C) has the seal number at 115 and
// the consignee from the rows at 112, the final footer (copy D) the seal
// number at 112 and the consignee at 115; grades at 130, city at 62;
// "XXXXXX" at 48, 49; the year "26". Edible (order 7 cut to twenty rows,
// seal time 18:45, a typed consignee of 50 characters): the typed consignee
// prints its first 36 at 112 in both copies; the seal number at 112 (copy A)
// then 115 (copy B), the destination at 112 then 115.
TEST_F(EditionsHostTest, TocavelaCertificateFourFooterCopies) {
  const HostRun n = PrintGolden(
      "tocavela_nao_comestivel_20.dump", "ex_impressao_certificado_sanitario_dunmora_tocavela", 3,
      "DBGrid2=8 edGrau1=-18 edtNLacre=L-77 edit_data_emissao=15/03/2026");
  EXPECT_EQ(At(n.dump, "page 1:", 48, 49), "     48   49    64 \"XXXXXX\"");

  KeepRows(7, 60);
  const HostRun e = PrintGolden(
      "tocavela_comestivel_20.dump", "ex_impressao_certificado_sanitario_dunmora_tocavela", 3,
      "DBGrid2=7 edCertificado=38 edtNLacre=L-78 VexlorDateTimeEdit3=18:45:00 "
      "edit_data_emissao=15/03/2026 edit_consignatario=" +
          std::string(14, 'A') + std::string(36, 'B'));
  EXPECT_EQ(At(e.dump, "page 2:", 42, 112),
            "     42  112    64 \"" + std::string(14, 'A') + std::string(22, 'B') + "\"");
  EXPECT_EQ(Stamped("C", 38), LotsOf(7, 41, 60));
}

// Riventa certificate, edible, order 7 cut to twenty rows, 1000 characters
// (b = 0, e = 18), company 2 with IMPRIME_DADOS_CERTIFICADO 1 (the issue
// date in the footers): nothing after row 16; page 2 rows 17 to 20 on 18 to
// 21 and nine slices on 22 to 30, the ninth the last 40 characters; every
// column 4 to the right (the description at 12, the edible date line at
// 57, 96, 112, 146).
TEST_F(EditionsHostTest, RiventaCertificateTwentyRowsAndAThousandCharacters) {
  KeepRows(7, 60);
  const HostRun r =
      PrintGolden("riventa_comestivel_20.dump", "ex_impressao_certificado_sanitario_riventa", 3,
                  "DBGrid2=7 edCertificado=35 edit_data_emissao=15/03/2026 " + kFooter + " " +
                      Memo(Numbered(1000)));
  EXPECT_EQ(Stamped("C", 35), LotsOf(7, 41, 60));
}

// Riventa certificate, non-edible, first row of company 2: the shipper slot
// (line 40, printed at 110) holds the fixed name over edit_embarcador; with
// CheckBox2 ticked, edtEmbarcador's text.
TEST_F(EditionsHostTest, RiventaCertificateNonEdibleShipperOfCompanyTwo) {
  KeepRows(8, 73);
  const std::string choices =
      "DBGrid2=8 edit_data_emissao=15/03/2026 "
      "'edit_embarcador=Embarcador Digitado' edtEmbarcador=Desdobrado";
  const HostRun r = PrintGolden("riventa_nao_comestivel_3.dump",
                                "ex_impressao_certificado_sanitario_riventa", 3, choices);
  EXPECT_EQ(At(r.dump, "page 1:", 40, 110), "     40  110    64 \"FRIGORIFICO SERRA LUME S/A\"");
  const HostRun split =
      Print("ex_impressao_certificado_sanitario_riventa", 3, choices + " CheckBox2=1");
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(At(split.dump, "page 1:", 40, 110), "     40  110    64 \"Desdobrado\"");
}

// Selvora certificate, edible, order 7 cut to seventeen rows, company 2
// with IMPRIME_DADOS_CERTIFICADO 1: rows 1 to 16 on 20 to 35, a footer on
// 37 to 53 with the issue date, row 17 on 20 of page 2, fill lines 21 to
// 35; the sender slot "FRIGORIFICO SELVORA LTDA" over edit_remetente, the
// origin "SIF - " and the row's SIF over EdtSIF, the plates PLACA_VEICULO.
// Both pages are laid out at 57 lines of 155 columns, eight lines per inch,
// pitch code 4. An order without products leaves the design settings.
TEST_F(EditionsHostTest, SelvoraCertificateSeventeenRowsAndItsPageSettings) {
  KeepRows(7, 57);
  const HostRun r =
      PrintGolden("selvora_comestivel_17.dump", "ex_impressao_certificado_sanitario_selvora", 3,
                  "DBGrid2=7 edCertificado=36 edit_data_emissao=15/03/2026 "
                  "edit_remetente=Outro EdtSIF=999 " +
                      kFooter);
  EXPECT_EQ(r.dump.substr(0, r.dump.find('\n')), "page 1: 57 lines, 155 columns, 8 lpi, S20cpp4");
  EXPECT_EQ(Stamped("C", 36), LotsOf(7, 41, 57));

  const HostRun abort = Print("ex_impressao_certificado_sanitario_selvora", 2, "DBGrid2=6",
                              "dialog error \"Não há produtos para imprimir!\"\nanswer OK\n");
  ASSERT_EQ(abort.status, 0) << abort.out << abort.err;
  EXPECT_EQ(abort.dump, "page 1: 44 lines, 160 columns, 6 lpi, S17cpp\n");
}

// Colvado guide, order 1 cut to thirteen rows, 200 characters (b = 2, e =
// 28): page 1 rows 1 to 12 on 17 to 28 and the two slices on 29 and 30;
// page 2 row 13 on 17, fill lines of 131 "x" on 18 to 28, the rebuilt
// observation on 29 and 30; every column 7 to the left (the description
// and the slices at 1); footer on 33 to 49. Laid out at 48 lines of 136
// columns, eight lines per inch, pitch code 3, also after the abort. Only
// the first row's lots stamped.
TEST_F(EditionsHostTest, ColvadoGuideThirteenRowsAndItsPageSettings) {
  KeepRows(1, 13);
  const HostRun r = PrintGolden("colvado_guia_13.dump", "ex_impressao_guia_transito_colvado", 1,
                                "DBGrid2=1 VexlorRadioGroup1=0 edCertificado=37 "
                                "edit_data_emissao=15/03/2026 " +
                                    kFooter + " " + Memo(kMemo99));
  EXPECT_EQ(Stamped("G", 37), LotsOf(1, 1, 1));
  EXPECT_EQ(StampedCount(), "1");

  const HostRun abort = Print("ex_impressao_guia_transito_colvado", 2, "DBGrid2=6",
                              "dialog error \"Não há produtos para imprimir!\"\nanswer OK\n");
  ASSERT_EQ(abort.status, 0) << abort.out << abort.err;
  EXPECT_EQ(abort.dump, "page 1: 48 lines, 136 columns, 8 lpi, S20cpp\n");
}

// Under the billing method "METODO_C" the library reads the host's preset
// last consignee and destination (the first row's) into the first pair at
// every row, so the page is the one of any other method: the Ibrumel
// certificate over both orders of loading list 1.
TEST_F(EditionsHostTest, BillingMethodCPrintsTheSamePage) {
  const std::string choices = "edit_data_emissao=15/03/2026";
  const HostRun plain = Print("ex_impressao_certificado_sanitario_dunmora_ibrumel", 1, choices);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  Exec("NAVIR", "UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = 'METODO_C'");
  const HostRun c = Print("ex_impressao_certificado_sanitario_dunmora_ibrumel", 1, choices);
  ASSERT_EQ(c.status, 0) << c.out << c.err;
  EXPECT_EQ(c.dump, plain.dump);
  EXPECT_NE(c.dump.find("\"Importadora Atlântica\""), std::string::npos);
}

}  // namespace
