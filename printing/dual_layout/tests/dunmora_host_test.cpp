// The Dunmora certificate and guide as people run them: ostrivel-host on a
// fresh copy of the reference database, its certificate form prepared by
// the print step, the export of Ostrivel.so, the page dump compared with a
// golden file, the lots read back afterwards.
//
// Each golden dump was checked by hand, line by line, against the
// edition's layout tables: item rows at columns 8 / 80 / 103 / 122 (edible)
// or 8 / 78 / 100 / 119 (non-edible certificate), weights ",0.000" in 15
// and quantities ",0.00" in 10 characters, observation slices and the
// 120 "x" fill lines at column 8, and every footer text at the line and
// column of its table (the test names say which table).
#include "host_print.h"

namespace {

using namespace dual_layout_host;
using DunmoraHostTest = HostPrintTest;

const char* kCertificate = "ex_impressao_certificado_sanitario_dunmora";
const char* kGuide = "ex_impressao_guia_transito_dunmora";
const char* kCertificateChoices =
    "edit_data_emissao=15/03/2026 edCertificado=4711 edtNLacre=L-0815 "
    "VexlorDateTimeEdit3=18:45:00";

// Edible certificate, 19 rows of two orders and the first order's
// observation of 100 characters (Memo1 empty). Checked against the edible
// tables of the certificate: page 1 rows on 16 to 32, the observation on 33,
// the footer on 35 to 50 with page 1's totals (34 lots, 23.132,750 kg) and
// the notes, plates and destination of row 18 (order 2, Santos - SP); page 2
// rows 18 and 19 on 16 and 17, fill lines 18 to 32, order 2's observation
// rebuilt on 33, the footer with page 2's totals. Year at column 150 on the
// host's 160 columns. Every printed order and product stamped "C" 4711, only
// the lots of SIF 1234.
TEST_F(DunmoraHostTest, CertificateEdibleNineteenRowsOnTwoPages) {
  const HostRun r = Print(kCertificate, 1, kCertificateChoices);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ExpectGolden("certificado_comestivel_19.dump", r.dump);
  EXPECT_EQ(Stamped("C", 4711), LotsOf(1, 1, 17) + "," + LotsOf(2, 18, 19));
  EXPECT_EQ(StampedCount(), "19");
  EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string(kCertificate) + ".preview")));
  EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string(kCertificate) + ".prn")));

  // With RDprint1 at its design width of 136 columns the year (column 150)
  // is refused; city, day and month still print.
  std::string expected =
      Replaced(r.dump, "page 1: 44 lines, 160 columns", "page 1: 44 lines, 136 columns");
  expected = Replaced(expected, "page 2: 44 lines, 160 columns", "page 2: 44 lines, 136 columns");
  const std::string year = "     50  150    64 \"2026\"";
  const std::string refused =
      "x    50  150    64 \"2026\" refused: Erro #09 - (POSIÇÃO INVÁLIDA) "
      "Linha 50, Coluna 150";
  expected = Replaced(expected, year, refused);
  expected = Replaced(expected, year, refused);
  db_ = database::testing::FreshDatabase();
  const HostRun narrow =
      Print(kCertificate, 1, std::string(kCertificateChoices) + " RDprint1.TamanhoQteColunas=136");
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  EXPECT_EQ(narrow.dump, expected);
}

// Non-edible certificate, order 3's three rows, no observation: rows on 19
// to 21, fill lines 22 to 32, the non-edible footer on 34 to 49 (weight 78,
// quantity 100, copies 95, city 62). Radio item 2 stamps "C".
TEST_F(DunmoraHostTest, CertificateNonEdibleThreeRows) {
  const HostRun r =
      Print(kCertificate, 2,
            "DBGrid2=3 VexlorRadioGroup1=2 edCertificado=90 edit_data_emissao=16/03/2026");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ExpectGolden("certificado_nao_comestivel_3.dump", r.dump);
  EXPECT_EQ(Stamped("C", 90), LotsOf(3, 21, 23));
}

// Edible guide, order 1's 17 rows, Memo1 of 99 characters and the order's
// observation of 100: 200 characters, two lines reserved. Checked against
// the guide's edible tables: page 1 rows on 17 to 32 and both slices on 33
// and 34; row 17 opens page 2 after a footer on 36 to 51; page 2 fill lines
// 18 to 32 and the rebuilt observation on 33 and 34. Only the first row's
// lots are stamped, "G" (radio item 0). With IMPRIME_DADOS_CERTIFICADO 1 the
// final footer's year moves to column 148, nothing else changes.
TEST_F(DunmoraHostTest, GuideEdibleSeventeenRowsWithTheObservationRebuilt) {
  const std::string choices =
      "DBGrid2=1 VexlorRadioGroup1=0 edCertificado=812 edit_data_emissao=15/03/2026 "
      "'Memo1=Observação do corpo da guia: produto de origem animal inspecionado, transporte "
      "refrigerado em baús.'";
  const HostRun r = Print(kGuide, 1, choices);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ExpectGolden("guia_comestivel_17.dump", r.dump);
  EXPECT_EQ(Stamped("G", 812), LotsOf(1, 1, 1));
  EXPECT_EQ(StampedCount(), "1");

  db_ = database::testing::FreshDatabase();
  Exec("NAVIR_VEN", "UPDATE NAVIR_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 1");
  const HostRun flag = Print(kGuide, 1, choices);
  ASSERT_EQ(flag.status, 0) << flag.err;
  const std::size_t last_page = r.dump.rfind("page 2:");
  ASSERT_NE(last_page, std::string::npos);
  const std::string final_year = "     51  150    64 \"2026\"";
  ASSERT_NE(r.dump.rfind(final_year), std::string::npos);
  std::string expected = r.dump;
  expected.replace(r.dump.rfind(final_year), final_year.size(), "     51  148    64 \"2026\"");
  EXPECT_EQ(flag.dump, expected);
}

// Non-edible guide: 17 rows (orders 3 and 4) fill one page, lines 17 to 33,
// footer on 35 to 50 (plates at 36); an 18th row (order 5) opens a second
// page after a page footer.
TEST_F(DunmoraHostTest, GuideNonEdibleSeventeenAndEighteenRows) {
  const HostRun seventeen = Print(kGuide, 2, "DBGrid2=3,4 edit_data_emissao=16/03/2026");
  ASSERT_EQ(seventeen.status, 0) << seventeen.out << seventeen.err;
  ExpectGolden("guia_nao_comestivel_17.dump", seventeen.dump);
  db_ = database::testing::FreshDatabase();
  const HostRun eighteen = Print(kGuide, 2, "DBGrid2=3,4,5 edit_data_emissao=16/03/2026");
  ASSERT_EQ(eighteen.status, 0) << eighteen.out << eighteen.err;
  ExpectGolden("guia_nao_comestivel_18.dump", eighteen.dump);
}

// An order without notes: the library's dialog answered from the script,
// the silent abort dropped by the host, nothing placed or stamped.
TEST_F(DunmoraHostTest, AnOrderWithoutNotesPrintsNothing) {
  const HostRun r = Print(kCertificate, 2, "DBGrid2=6",
                          "dialog error \"Não há produtos para imprimir!\"\nanswer OK\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Print ex_impressao_certificado_sanitario_dunmora: aborted"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.dump, "page 1: 44 lines, 160 columns, 6 lpi, S17cpp\n");
  EXPECT_EQ(StampedCount(), "0");
}

// Errors of the print step are reported and end the run; nothing is printed.
TEST_F(DunmoraHostTest, PrintStepErrorsAreReported) {
  struct Case {
    const char* export_name;
    int romaneio;
    const char* choices;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"ex_impressao_guia_transito_nenhuma", 1, "",
            "The library has no print export "
            "ex_impressao_guia_transito_nenhuma"},
           {kGuide, 9, "", "The loading list 9 has no orders"},
           {kGuide, 1, "edNenhum=1", "The certificate form has no component edNenhum"},
           {kGuide, 1, "DBGrid2=5", "The loading list has no order 5"},
       }) {
    const HostRun r = Print(c.export_name, c.romaneio, c.choices);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, std::string("ostrivel-host: ") + c.error + "\n");
    EXPECT_EQ(r.dump, "");
  }
  EXPECT_EQ(StampedCount(), "0");
}

}  // namespace
