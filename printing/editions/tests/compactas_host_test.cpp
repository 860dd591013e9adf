// The compact editions as people run them: ostrivel-host on a fresh copy
// of the reference database with the clocks of host and library standing at
// 20/03/2026 06:15, its certificate form prepared by the print step, the
// export of Ostrivel.so, the page dump compared with a golden file, the lots
// read back afterwards.
//
// Each golden dump was checked by hand, line by line, against its
// edition's tables: the item rows (description, weight ",0.000" in 15,
// quantity ",0.00" in 9, or 12 in the Quelmar and Orimbu certificates, kind
// of package) at the edition's columns from its first item line, the page
// break after its rows per page, the continuation text at the line and
// column of its table, the observation slices and fill lines at the
// observation column and width, and every footer text at the line, column
// and font-set word its footer table gives (the host form's footer methods:
// the positions their own tests checked, with the document's totals the
// host sums over Q_Relatorio's rows). The comment of each test names what
// its dump shows beyond that.
#include <string>

#include "host_print.h"

namespace {

using namespace dual_layout_host;

class CompactasHostTest : public HostPrintTest {
 protected:
  void SetUp() override {
    HostPrintTest::SetUp();
    clock_ = "20/03/2026 06:15:00";
  }
  void SetMetodoC() {
    Exec("NAVIR", "UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = 'METODO_C'");
  }
  // Production and validity dates on the lots of order 7's product 62.
  void SetValidity() {
    Exec("NAVIR_PCP",
         "UPDATE NAVIR_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = TO_DATE('02/03/2026', 'DD/MM/YYYY'), "
         "DATA_VALIDADE = TO_DATE('02/03/2027', 'DD/MM/YYYY') WHERE ID_ITEM_PEDIDO_LOTE = 762");
  }
};

// Issue date, grades, seal, copies from the company's defaults, document 501.
const std::string kFooter =
    "edGrau1=-18 edtNLacre=L-90 VexlorDateTimeEdit3=06:30:00 edCertificado=501 "
    "edit_data_emissao=15/03/2026";
const std::string kGuide = "VexlorRadioGroup1=0 " + kFooter;

// Edible layout (COMESTIVEL 1), order 1 cut to 11 rows: rows 1 to 10 on 15
// to 24, the footer on 25 to 35 with today's date (20 Março 26) and the
// company's city right-aligned to 30, "CONTINUA..." at (25, 124); page 2 row
// 11 on 15, the joined observation (order 1's, DBMemo1) padded with '*' to
// 132 on 16, fill lines of 132 '*' on 17 to 24, the footer with row 11's
// totals only. Every lot of order 1 (all 17 order items) of the company's
// SIF is stamped "C" 501; the lots of plant 5678 are not.
TEST_F(CompactasHostTest, TessarCertificateEdibleElevenRows) {
  KeepRows(1, 11);
  PrintGolden("tessar_certificado_comestivel_11.dump", "ex_impressao_certificado_sanitario_tessar",
              1, "DBGrid2=1 " + kFooter);
  EXPECT_EQ(Stamped("C", 501), LotsOf(1, 1, 17));
  EXPECT_EQ(StampedCount(), "17");
}

// Other layout (COMESTIVEL 0), order 3's three rows on 12 to 14, fill lines
// on 15 to 23, the footer advanced to 25 without boarding point, mark,
// origin, transport, copies and city; the day at 75.
TEST_F(CompactasHostTest, TessarCertificateOtherLayout) {
  PrintGolden("tessar_certificado_outro_3.dump", "ex_impressao_certificado_sanitario_tessar", 2,
              "DBGrid2=3 " + kFooter);
  EXPECT_EQ(Stamped("C", 501), LotsOf(3, 21, 23));
}

// Tessar guide, 11 rows: the footer advanced to 26 to 36, "CONTINUA..." at
// (26, 125); the lots stamped "G".
TEST_F(CompactasHostTest, TessarGuideElevenRows) {
  KeepRows(1, 11);
  PrintGolden("tessar_guia_11.dump", "ex_ImpressaoGuiaTransitoTessar", 1, "DBGrid2=1 " + kGuide);
  EXPECT_EQ(Stamped("G", 501), LotsOf(1, 1, 17));
  EXPECT_EQ(StampedCount(), "17");
}

// TQD guide, LayoutAlternativo 1, no observation: 12 rows on 16 to 27 and
// the alternative footer on 29 to 49 on one page; with a 13th row page 1
// ends with its footer and "CONTINUA..." at (30, 125), page 2 holds row 13,
// fill lines of 128 '*' on 17 to 27 and the footer again. LayoutAlternativo 0
// (9 rows): rows on 15 to 23, the first footer on 25 to 35, "CONTINUA..." at
// (26, 125), the observation on page 2.
TEST_F(CompactasHostTest, TQDGuideLayouts) {
  SetObservation(1, "");
  KeepRows(1, 13);
  const HostRun r13 =
      Print("ex_impressao_guia_transito_tqdbeef", 1, "DBGrid2=1 LayoutAlternativo=1 " + kGuide);
  ASSERT_EQ(r13.status, 0) << r13.err;
  EXPECT_EQ(At(r13.dump, "page 1:", 30, 125), "     30  125    64 \"CONTINUA...\"");
  EXPECT_EQ(At(r13.dump, "page 2:", 16, 8), "     16    8    64 \"CORTE BOVINO CONGELADO 13\"");
  EXPECT_EQ(At(r13.dump, "page 2:", 17, 8), "     17    8    64 \"" + std::string(128, '*') + "\"");

  db_ = database::testing::FreshDatabase();
  SetObservation(1, "");
  KeepRows(1, 12);
  const HostRun r12 =
      Print("ex_impressao_guia_transito_tqdbeef", 1, "DBGrid2=1 LayoutAlternativo=1 " + kGuide);
  ASSERT_EQ(r12.status, 0) << r12.err;
  EXPECT_EQ(r12.dump.find("page 2:"), std::string::npos) << r12.dump;
  EXPECT_EQ(r12.dump.find("CONTINUA"), std::string::npos);
  EXPECT_EQ(At(r12.dump, "page 1:", 27, 8), "     27    8    64 \"CORTE BOVINO CONGELADO 12\"");
  EXPECT_EQ(At(r12.dump, "page 1:", 49, 134), "     49  134    16 \"26\"");

  db_ = database::testing::FreshDatabase();
  KeepRows(1, 9);
  PrintGolden("tqd_guia_9.dump", "ex_impressao_guia_transito_tqdbeef", 1, "DBGrid2=1 " + kGuide);
}

// KVR guide, 12 rows: a full page, its footer on 24 to 33 without advance,
// "CONTINUA..." at (24, 125), the observation on page 2; LayoutAlternativo 1
// prints the same pages.
TEST_F(CompactasHostTest, KVRGuideIsTheSameForBothLayouts) {
  KeepRows(1, 12);
  const HostRun r = PrintGolden("kvr_guia_12.dump", "ex_impressao_guia_transito_kvr_alimentos", 1,
                                "DBGrid2=1 " + kGuide);
  db_ = database::testing::FreshDatabase();
  KeepRows(1, 12);
  const HostRun alternative = Print("ex_impressao_guia_transito_kvr_alimentos", 1,
                                    "DBGrid2=1 LayoutAlternativo=1 " + kGuide);
  EXPECT_EQ(alternative.dump, r.dump);
}

// KVR certificate, 12 rows (11 per page) and a typed consignee of 40
// characters: its first 34 at (27, 89) on both pages; the footer advanced
// before and after its first line, "CONTINUA..." at (25, 125).
TEST_F(CompactasHostTest, KVRCertificateCutsATypedConsignee) {
  KeepRows(1, 12);
  const HostRun r = PrintGolden(
      "kvr_certificado_12.dump", "ex_impressao_certificado_sanitario_kvr_alimentos", 1,
      "DBGrid2=1 'edit_consignatario=1234567890123456789012345678901234567890' " + kFooter);
  EXPECT_EQ(At(r.dump, "page 2:", 27, 89),
            "     27   89    64 \"1234567890123456789012345678901234\"");
}

// TQD certificate, 11 rows, edObsGeral, Memo1 and DBMemo1 joined with
// blanks ("OBS: Geral Memo Lote ..."); "CONTINUA..." at (25, 125).
TEST_F(CompactasHostTest, TQDCertificateObservationJoinedWithBlanks) {
  KeepRows(1, 11);
  PrintGolden("tqd_certificado_11.dump", "ex_impressao_certificado_sanitario_tqdbeef", 1,
              "DBGrid2=1 'edObsGeral=Geral' 'Memo1=Memo' " + kFooter);
}

// Quelmar certificate, list 3 cut to 24 rows, the 22nd row (product 62, on
// line 36) with production and validity dates and CheckBox1 checked: its
// validity line at (37, 7) padded with '*' to 150, the footer on 38 to 51
// (no quantity total, year "2026" at 152), "CONTINUA..." at (37, 135), the
// page break before row 23; page 2 rows 23 and 24, "OBS: " + Memo1, fill
// lines up to line 36. CheckBox1 unchecked: no validity line at all.
TEST_F(CompactasHostTest, QuelmarCertificateValidityLine) {
  KeepRows(8, 72);
  SetValidity();
  PrintGolden("quelmar_certificado_24.dump", "ex_impressao_certificado_sanitario_quelmar", 3,
              "DBGrid2=7,8 CheckBox1=1 'Memo1=Memo da Quelmar' " + kFooter);
  EXPECT_EQ(Stamped("C", 501), LotsOf(7, 41, 62) + "," + LotsOf(8, 71, 90));

  db_ = database::testing::FreshDatabase();
  KeepRows(8, 72);
  SetValidity();
  const HostRun r = Print("ex_impressao_certificado_sanitario_quelmar", 3,
                          "DBGrid2=7,8 'Memo1=Memo da Quelmar' " + kFooter);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.dump.find("PRODUCAO"), std::string::npos);
  EXPECT_EQ(At(r.dump, "page 1:", 36, 135), "     36  135    64 \"CONTINUA...\"");
}

// Quelmar guide, the same rows: 21 rows on page 1 (15 to 35), then the
// footer and "CONTINUA..." on the current line (36, 135); row 22 and its
// validity line open page 2.
TEST_F(CompactasHostTest, QuelmarGuideBreaksAfterTwentyOneRows) {
  KeepRows(8, 72);
  SetValidity();
  PrintGolden("quelmar_guia_24.dump", "ex_impressao_guia_transito_quelmar", 3,
              "DBGrid2=7,8 CheckBox1=1 " + kGuide);
}

// Orimbu certificate (billing method not "METODO_C": columns 20 / 98 / 117
// / 137), 10 rows and a memo of a line break and 126 characters:
// "FINALIZADO   " at (21, 140); the closing star line's page test breaks the
// page (its footer method, "CONTINUA..." on the last item line), and page 2
// holds all 126 characters on line 12 at column 15. With 9 rows: no
// "FINALIZADO", the star line of 89 '*' at (21, 15), font-set word 16.
// Under "METODO_C" the columns 10 / 88 / 107 / 127 and 130.
TEST_F(CompactasHostTest, OrimbuCertificateFinalizadoAndTheObservation) {
  KeepRows(1, 10);
  PrintGolden("orimbu_certificado_10.dump", "ex_impressao_certificado_sanitario_orimbu", 1,
              "DBGrid2=1 'Memo1=\\n" + std::string(126, 'a') + "' " + kFooter);
  EXPECT_EQ(Stamped("C", 501), LotsOf(1, 1, 17));

  db_ = database::testing::FreshDatabase();
  KeepRows(1, 9);
  const HostRun r = Print("ex_impressao_certificado_sanitario_orimbu", 1, "DBGrid2=1 " + kFooter);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.dump.find("FINALIZADO"), std::string::npos);
  EXPECT_EQ(At(r.dump, "page 1:", 21, 15), "     21   15    16 \"" + std::string(89, '*') + "\"");

  // Under "METODO_C" (read once): the other columns, "FINALIZADO   " at 130.
  db_ = database::testing::FreshDatabase();
  KeepRows(1, 10);
  SetMetodoC();
  const HostRun c = Print("ex_impressao_certificado_sanitario_orimbu", 1, "DBGrid2=1 " + kFooter);
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(At(c.dump, "page 1:", 12, 10), "     12   10    64 \"CORTE BOVINO CONGELADO 01\"");
  EXPECT_EQ(At(c.dump, "page 1:", 12, 107), "     12  107    64 \"        2,00\"");
  EXPECT_EQ(At(c.dump, "page 1:", 12, 127), "     12  127    64 \"CAIXAS\"");
  EXPECT_EQ(At(c.dump, "page 1:", 21, 130), "     21  130    64 \"FINALIZADO   \"");
}

// Silvek Vessaltina guide under "METODO_C", 11 rows, three Q_SIF rows (a
// lot of plant 2345 added to order 1) and a three-line memo: the star line
// of 76 '*' at (22, 2), the page break before the first memo line, "OBS : "
// and "      linha um" at (11, 6) of page 2, the two further lines on 12 and
// 13; the footer's "S.I.F." at (28, 28) and the registrations at 33, 38 and
// 43, no origin, copies at 55, the order observation in two slices of 82 on
// 32 and 33, the date group on 34 with the issue date; no continuation text.
TEST_F(CompactasHostTest, SilvekVessaltinaGuideUnderMetodoC) {
  KeepRows(1, 11);
  SetMetodoC();
  Exec("NAVIR_PCP",
       "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, "
       "PESO, ID_LINHA_PRODUCAO) VALUES (1013, 101, '2345', 10, 21)");
  PrintGolden("silvek_vessaltina_11.dump", "ex_impressao_guia_transito_silvek_vessaltina", 1,
              "DBGrid2=1 'Memo1=linha um\\nlinha dois\\nlinha tres' " + kGuide);
}

// Silvek guide: company 1 (IMPRIME_DADOS_CERTIFICADO 0) prints the guide's
// own footer method, 13 rows on two pages (12 on 11 to 22), the star line
// of 73 '*' at (12, 8) after row 13; company 2 (1 and SOMA_FRETE_NOTA 0)
// the alternative method, 3 rows and the star line at (14, 8).
TEST_F(CompactasHostTest, SilvekGuideBothFooters) {
  KeepRows(1, 13);
  PrintGolden("silvek_guia_13.dump", "ex_ImpressaoGuiaTransitoSilvek", 1, "DBGrid2=1 " + kGuide);
  db_ = database::testing::FreshDatabase();
  KeepRows(7, 43);
  PrintGolden("silvek_guia_alternativo_3.dump", "ex_ImpressaoGuiaTransitoSilvek", 3,
              "DBGrid2=7 " + kGuide);
  EXPECT_EQ(Stamped("G", 501), LotsOf(7, 41, 62));
}

// Orimbu guide, 9 rows (13 to 21) and a one-line memo: the star line's
// page test breaks the page (footer, new page, no star line), then "OBS : "
// and the memo line at (13, 6), then the footer again.
TEST_F(CompactasHostTest, OrimbuGuideNineRowsAndAOneLineMemo) {
  KeepRows(1, 9);
  PrintGolden("orimbu_guia_9.dump", "ex_impressao_guia_transito_orimbu", 1,
              "DBGrid2=1 'Memo1=Uma linha de memo' " + kGuide);
}

// Parul guide, 12 rows: one page, rows on 15 to 26, the star line of 73 '*'
// at (27, 6), "OBS : " on 28 and the memo's lines with the order
// observation joined to its last line and wrapped at the memo's width.
TEST_F(CompactasHostTest, ParulGuideNeverBreaksAPage) {
  KeepRows(1, 12);
  PrintGolden("parul_guia_12.dump", "ex_impressao_guia_transito_parul", 1,
              "DBGrid2=1 'Memo1=Memo um\\nMemo dois' " + kGuide);
}

// CheckBox2 checked with empty split edits prints nothing at boarding
// point, sender, mark, origin and shipper; "DIVERSOS" once the first two
// rows differ in consignee and destination (orders 1 and 2) and
// edit_consignatario is empty.
TEST_F(CompactasHostTest, SplitEditsAndDiversos) {
  KeepRows(1, 11);
  const HostRun r =
      Print("ex_impressao_certificado_sanitario_tqdbeef", 1, "DBGrid2=1 CheckBox2=1 " + kFooter);
  ASSERT_EQ(r.status, 0) << r.err;
  for (auto [line, column] : {std::pair{26, 25}, {26, 93}, {27, 24}, {28, 28}, {28, 93}}) {
    EXPECT_EQ(At(r.dump, "page 1:", line, column), "") << line << "," << column;
  }
  EXPECT_EQ(At(r.dump, "page 1:", 27, 94), "     27   94    64 \"Importadora Atlântica\"");

  db_ = database::testing::FreshDatabase();
  KeepRows(1, 1);
  const HostRun d =
      Print("ex_impressao_certificado_sanitario_tqdbeef", 1, "DBGrid2=1,2 " + kFooter);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(At(d.dump, "page 1:", 27, 94), "     27   94    64 \"DIVERSOS\"");
  EXPECT_EQ(At(d.dump, "page 1:", 29, 92), "     29   92    64 \"DIVERSOS\"");
}

// Orders without product rows: the error dialog answered from the UI
// script, the silent abort, an empty page and no lot stamped; for each of
// the four editions with the product-kind check.
TEST_F(CompactasHostTest, NoProductPrintsAndStampsNothing) {
  for (const char* name :
       {"ex_impressao_certificado_sanitario_tessar", "ex_ImpressaoGuiaTransitoTessar",
        "ex_impressao_certificado_sanitario_tqdbeef",
        "ex_impressao_certificado_sanitario_kvr_alimentos"}) {
    const HostRun r = Print(name, 2, "DBGrid2=6 " + kFooter,
                            "dialog error \"Não há produtos para imprimir!\"\nanswer OK\n");
    ASSERT_EQ(r.status, 0) << name << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("Print ") + name + ": aborted"), std::string::npos) << r.out;
    EXPECT_EQ(r.dump, "page 1: 44 lines, 160 columns, 6 lpi, S17cpp\n") << name;
  }
  EXPECT_EQ(StampedCount(), "0");
}

// An order without product rows and an edition without the product-kind
// check: no lot stamped, no row; 22 fill lines of 150 '*' cover the item
// area (15 to 36) and the footer prints with empty row values.
TEST_F(CompactasHostTest, QuelmarCertificateWithoutRows) {
  const HostRun r = Print("ex_impressao_certificado_sanitario_quelmar", 2, "DBGrid2=6 " + kFooter);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string fill = "    7    64 \"" + std::string(150, '*') + "\"";
  int fills = 0;
  for (std::size_t at = r.dump.find(fill); at != std::string::npos; at = r.dump.find(fill, at + 1))
    ++fills;
  EXPECT_EQ(fills, 22);
  EXPECT_EQ(At(r.dump, "page 1:", 15, 7), "     15" + fill);
  EXPECT_EQ(At(r.dump, "page 1:", 36, 7), "     36" + fill);
  EXPECT_EQ(At(r.dump, "page 1:", 38, 93), "     38   93    64 \"          0,000\"");
  EXPECT_EQ(r.dump.find("page 2:"), std::string::npos);
  EXPECT_EQ(StampedCount(), "0");
}

// A lot stamp the database refuses ends the print with the database's
// error at the host, before any row; no lot is stamped.
TEST_F(CompactasHostTest, AFailingStampEndsThePrint) {
  // The lots behind a view of the same name, which the stamp cannot update.
  for (const char* sql : {
           "CREATE TABLE NAVIR_PCP.LOTE_COPIA AS SELECT * FROM NAVIR_PCP.LOTE_ENTRADA",
           "DROP TABLE NAVIR_PCP.LOTE_ENTRADA",
           "CREATE VIEW NAVIR_PCP.LOTE_ENTRADA AS SELECT * FROM NAVIR_PCP.LOTE_COPIA",
           "GRANT SELECT, UPDATE ON NAVIR_PCP.LOTE_ENTRADA TO NAVIR_USER",
       }) {
    Exec("NAVIR_PCP", sql);
  }
  const HostRun r = Print("ex_impressao_guia_transito_quelmar", 1, "DBGrid2=1 " + kGuide);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.err, "ostrivel-host: ORA-03001: unimplemented feature: DML through a view\n");
  EXPECT_EQ(StampedCount(), "0");
}

}  // namespace
