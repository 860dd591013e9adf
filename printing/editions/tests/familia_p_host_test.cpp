// The P-family certificates and transit guides as people run them through
// the host: its certificate form prepared by the print step, an export of
// Ostrivel.so on RDprint2, the page dump compared with a golden file. The
// host's clock stands at 20/03/2026 10:00 for every run.
//
// Demo data: list 31 holds order 31 (note 3101 of three rows, 3102 of
// three rows, a cancelled note), order 32 (note 3103, 13 rows), order 33
// (note 3104, 20 rows) and order 34 (note 3105, two rows); list 32 holds
// order 36 of the company CORDAVINA. Product 303 prints through its
// composition row as "MEIA CARCACA SUINA", quantity doubled, half the weight.
//
// Each golden dump was checked by hand against its edition's tables: the
// item rows (description, weight ",0.000" in 15, quantity ",0.00" in 10 on
// the certificates and 9 on the guides, kind of package) at the edition's
// columns on the lines of its item area; every footer text at the line,
// column and font-set word its footer table gives; the page breaks,
// continuation texts, "*" lines and observation lines where the edition's
// steps put them. The comment of each test names what the dump shows
// beyond that.
#include <cstdlib>
#include <string>

#include "host_print.h"
#include "rtl/datetime.h"

namespace {

using namespace dual_layout_host;

class FamiliaPHostTest : public HostPrintTest {
 protected:
  static void SetUpTestSuite() {
    HostPrintTest::SetUpTestSuite();
    ::setenv(rtl::kClockVariable, "20/03/2026 10:00:00", 1);
  }
  static void TearDownTestSuite() { ::unsetenv(rtl::kClockVariable); }
};

// The footer's grades and seal time.
const std::string kRodape = "edGrau1=-18 VexlorDateTimeEdit3=06:30:00";

// The dump lines of page `page` ("page 2:") at `column`, "line|text" each.
std::string Column(const std::string& dump, const std::string& page, int column) {
  std::string out;
  std::size_t from = dump.find(page);
  if (from == std::string::npos) return out;
  const std::size_t end = std::min(dump.find("\npage ", from + 1), dump.size());
  char key[16];
  std::snprintf(key, sizeof key, " %4d ", column);
  for (std::size_t at = dump.find('\n', from); at < end; at = dump.find('\n', at + 1)) {
    const std::string line = dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
    if (line.size() > 12 && line.substr(7, 6) == key) {
      out += std::to_string(std::atoi(line.c_str())) + "|" + line.substr(19) + "\n";
    }
  }
  return out;
}

int Pages(const std::string& dump) {
  int n = 0;
  for (std::size_t at = dump.find("page "); at != std::string::npos;
       at = dump.find("\npage ", at + 1))
    ++n;
  return n;
}

// Pitocor certificate, order 33 cut to 12 rows with a memo of 60
// characters: page 1 rows on 11 to 22, the footer, "CONTINUA..." at
// (22, 124); page 2 the "*" line is not printed (line 11), the slice on 11
// and a footer with zero totals.
TEST_F(FamiliaPHostTest, PitocorCertificateTwelveRowsAndAMemo) {
  KeepRows(3104, 312);
  PrintGolden("pitocor_certificado_12.dump", "ex_impressao_certificado_sanitario_pitocor", 31,
              "DBGrid2=33 " + kRodape + " " + Memo(Numbered(60)));
}

// Pitocor certificate, 11 rows and 300 characters: the "*" line on 22,
// then "CONTINUA..." at (21, 124) and the three slices on 11 to 13 of page
// 2 (units 001 to 030).
TEST_F(FamiliaPHostTest, PitocorCertificateElevenRowsAndThreeHundredCharacters) {
  KeepRows(3104, 311);
  PrintGolden("pitocor_certificado_11.dump", "ex_impressao_certificado_sanitario_pitocor", 31,
              "DBGrid2=33 " + kRodape + " " + Memo(Numbered(300)));
}

// Pitocor certificate, order 32's 13 rows and an empty memo: page 2 holds
// row 13 on 11, the "*" line on 12 and the totals of row 13 alone.
TEST_F(FamiliaPHostTest, PitocorCertificateThirteenRowsAndAnEmptyMemo) {
  PrintGolden("pitocor_certificado_13.dump", "ex_impressao_certificado_sanitario_pitocor", 31,
              "DBGrid2=32 edVias=0 " + kRodape);
}

// CORDAVINA: company 3's name on line 26 and "FRIGORIFICO PITOCOR LTDA" on
// 28; with CheckBox2 the two edits' texts.
TEST_F(FamiliaPHostTest, PitocorCertificateCordavina) {
  const HostRun r = PrintGolden("pitocor_certificado_cordavina.dump",
                                "ex_impressao_certificado_sanitario_pitocor", 32, "DBGrid2=36");
  EXPECT_EQ(Column(r.dump, "page 1:", 86),
            "26|\"Carnes do Vale S.A.\"\n27|\"Distribuidora Meridional S.A.\"\n"
            "28|\"FRIGORIFICO PITOCOR LTDA\"\n29|\"Curitiba - PR\"\n34|\"Março\"\n");
  const HostRun c = Print("ex_impressao_certificado_sanitario_pitocor", 32,
                          "DBGrid2=36 CheckBox2=1 edtRemetente=Remetente_do_desdobramento "
                          "edtEmbarcador=Embarcador_do_desdobramento");
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(Replaced(Replaced(r.dump, "\"Carnes do Vale S.A.\"", "\"Remetente_do_desdobramento\""),
                     "\"FRIGORIFICO PITOCOR LTDA\"", "\"Embarcador_do_desdobramento\""),
            c.dump);
}

// A one-character memo prints no slice; a line break followed by 126
// characters prints all 126 (the slices are cut from the trimmed text).
TEST_F(FamiliaPHostTest, PitocorCertificateShortMemoAndLeadingLineBreak) {
  const HostRun one =
      Print("ex_impressao_certificado_sanitario_pitocor", 31, "DBGrid2=34 " + Memo("x"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(Column(one.dump, "page 1:", 9).find("|\"x\""), std::string::npos);
  const HostRun broken = Print("ex_impressao_certificado_sanitario_pitocor", 31,
                               "DBGrid2=34 " + Memo("\\n" + Numbered(126)));
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_NE(Column(broken.dump, "page 1:", 9).find("14|\"" + Numbered(126) + "\""),
            std::string::npos)
      << broken.dump;
}

// PitocorNorte certificate, order 31's two notes of three rows: page 1 the
// rows of note 3101 and a footer with "3101" and no "CONTINUA..."; page 2
// the rows of 3102, the "*" line on 14 and the footer. Sender from the row,
// shipper Q_Empresa's name, the quantity total at 96.
TEST_F(FamiliaPHostTest, PitocorNorteCertificateTwoNotes) {
  const HostRun r =
      PrintGolden("pitocornorte_certificado_2notas.dump",
                  "ex_impressao_certificado_sanitario_pitocornorte", 31, "DBGrid2=31 " + kRodape);
  EXPECT_EQ(r.dump.find("CONTINUA"), std::string::npos);
  EXPECT_EQ(Pages(r.dump), 2);
}

// A note of 12 rows (3104 cut) followed by note 3105: the first note's page
// closes with its footer only; no "CONTINUA...".
TEST_F(FamiliaPHostTest, PitocorNorteCertificateFullNoteThenAnother) {
  KeepRows(3104, 312);
  const HostRun r = PrintGolden("pitocornorte_certificado_12.dump",
                                "ex_impressao_certificado_sanitario_pitocornorte", 31,
                                "DBGrid2=33,34 " + kRodape);
  EXPECT_EQ(r.dump.find("CONTINUA"), std::string::npos);
  EXPECT_EQ(Pages(r.dump), 2);
}

// Veldrin certificate, R = 2, note 3104 cut to 5 rows: rows on 11 to 15,
// the "*" slice on 16, "Obs:" on 17, "X" lines 18 to 22; then the 20 rows:
// page 1 rows 1 to 10 and the two slices on 21 and 22, "CONTINUA..." at
// (23, 124), page 2 rows 11 to 20 and the two slices again.
TEST_F(FamiliaPHostTest, VeldrinCertificateObservationBlocks) {
  SetObservation(33, "Carga de exportacao inspecionada.");
  const std::string choices = "DBGrid2=33 edit_data_emissao=18/03/2026 " + kRodape;
  PrintGolden("veldrin_certificado_20.dump", "ex_impressao_certificado_sanitario_veldrin", 31,
              choices);
  KeepRows(3104, 305);
  PrintGolden("veldrin_certificado_5.dump", "ex_impressao_certificado_sanitario_veldrin", 31,
              choices);
}

// Veldrin certificate without observation: order 32's 13 rows, page 2 row
// 13 on 11 and one line of 126 "*" on 12 (word 64). Without
// edit_data_emissao the footer dates are the server's (SYSDATE, which the
// host's fixed clock stops at 20/03/2026).
TEST_F(FamiliaPHostTest, VeldrinCertificateWithoutObservation) {
  const HostRun r = PrintGolden("veldrin_certificado_13.dump",
                                "ex_impressao_certificado_sanitario_veldrin", 31, "DBGrid2=32");
  EXPECT_NE(r.dump.find("     34   76    16 \"20\""), std::string::npos);
  EXPECT_EQ(Column(r.dump, "page 2:", 9).substr(0, 4), "11|\"");
  EXPECT_NE(r.dump.find("     12    9    64 \"" + std::string(126, '*') + "\""), std::string::npos);
}

// A later order with a longer observation (order 33's 20 rows after
// order 31's notes): R is 2 from the first order, so order 33's second
// page starts its 404-character block on line 21; the block writes no line
// below 22 and leaves the rest unprinted.
TEST_F(FamiliaPHostTest, VeldrinCertificateLongerLaterObservation) {
  SetObservation(33, Numbered(400));
  const HostRun r =
      PrintGolden("veldrin_certificado_longa.dump", "ex_impressao_certificado_sanitario_veldrin",
                  31, "DBGrid2=31,33 edit_data_emissao=18/03/2026");
  ASSERT_EQ(Pages(r.dump), 4);
  for (const char* page : {"page 1:", "page 2:", "page 3:", "page 4:"}) {
    const std::string texts = Column(r.dump, page, 9);
    EXPECT_EQ(texts.find("\n23|"), std::string::npos) << page;
    EXPECT_EQ(texts.find("\n24|"), std::string::npos) << page;
  }
  EXPECT_NE(Column(r.dump, "page 4:", 9).find("22|\"Obs:001......."), std::string::npos);
}

// Pitocor guide, 16 rows and an empty memo: page 1 rows on 12 to 26 and
// the guide footer; page 2 row 16 on 12, 74 "*" on 13, the footer. The
// emission date typed; edVias 2 on 37.
TEST_F(FamiliaPHostTest, PitocorGuideSixteenRows) {
  KeepRows(3104, 316);
  PrintGolden("pitocor_guia_16.dump", "ex_impressao_guia_transito_pitocor", 31,
              "DBGrid2=33 edit_data_emissao=18/03/2026 " + kRodape);
}

// Pitocor guide, 100 characters and 20 rows (R = 2): page 1 rows 1 to 13,
// the "*" slice on 25, the "Obs:" slice on 26; page 2 rows 14 to 20 on 12
// to 18, the two slices and "X" lines up to 26. edVias 0: no line 37.
TEST_F(FamiliaPHostTest, PitocorGuideTwentyRowsAndAHundredCharacters) {
  PrintGolden("pitocor_guia_20.dump", "ex_impressao_guia_transito_pitocor", 31,
              "DBGrid2=33 edVias=0 " + kRodape + " " + Memo(Numbered(100)));
}

// Pitocor guide, a one-character memo (R = 2) on order 31's six rows: no
// "*" line, the observation after the last row; product 303 through its
// composition row: "MEIA CARCACA SUINA", 26,00 and 140,625.
TEST_F(FamiliaPHostTest, PitocorGuideOneCharacterAndTheComposition) {
  const HostRun r = PrintGolden("pitocor_guia_1.dump", "ex_impressao_guia_transito_pitocor", 31,
                                "DBGrid2=31 " + kRodape + " " + Memo("x"));
  EXPECT_NE(r.dump.find("     14    5    64 \"MEIA CARCACA SUINA\""), std::string::npos);
  EXPECT_NE(r.dump.find("     14   76    64 \"        140,625\""), std::string::npos);
  EXPECT_NE(r.dump.find("     14   96    64 \"    26,00\""), std::string::npos);
}

// PitocorNorte guide, 12 rows and an empty memo: page 1 the rows and the
// short footer (origin at 24); page 2 "OBS:" and eight lines of " X" on 11
// to 18, then the short footer (origin at 30); no "*" line.
TEST_F(FamiliaPHostTest, PitocorNorteGuideTwelveRows) {
  KeepRows(3104, 312);
  PrintGolden("pitocornorte_guia_12.dump", "ex_impressao_guia_transito_pitocornorte", 31,
              "DBGrid2=33 " + kRodape);
}

// PitocorNorte guide, order 32's 13 rows: the footer that closes page 1
// inside the item loop puts the origin at column 24; the closing footer at 30.
TEST_F(FamiliaPHostTest, PitocorNorteGuideOriginColumnOfTheLoopFooter) {
  const HostRun r = Print("ex_impressao_guia_transito_pitocornorte", 31, "DBGrid2=32");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string origem = "\"Frigorífico Pitocor - Unidade Serra Azul\"\n";
  EXPECT_NE(Column(r.dump, "page 1:", 24).find("28|" + origem), std::string::npos) << r.dump;
  EXPECT_EQ(Column(r.dump, "page 1:", 30).find("28|"), std::string::npos);
  EXPECT_NE(Column(r.dump, "page 2:", 30).find("28|" + origem), std::string::npos);
}

// Veldrin guide, two notes of three rows and an empty memo: the note-closing
// block for 3101, a new page, the rows of 3102, 74 "*" on 15, the guide
// footer; no observation lines. Then a 100-character memo: "OBS:" and the
// first slice on 16, " X" slices on 17 to 20, lines 21 to 23 left empty;
// the tenth memo line reaches line 24, where the page breaks: page 3 holds
// "OBS:" alone on 12 and the guide footer.
TEST_F(FamiliaPHostTest, VeldrinGuideTwoNotes) {
  PrintGolden("veldrin_guia_2notas.dump", "ex_impressao_guia_transito_veldrinbeef", 31,
              "DBGrid2=31 " + kRodape);
  PrintGolden("veldrin_guia_memo.dump", "ex_impressao_guia_transito_veldrinbeef", 31,
              "DBGrid2=31 " + kRodape + " " + Memo(Numbered(100)));
}

// Veldrin guide with no order selected: one page with the observation and
// the guide footer only.
TEST_F(FamiliaPHostTest, VeldrinGuideNoOrder) {
  PrintGolden("veldrin_guia_vazia.dump", "ex_impressao_guia_transito_veldrinbeef", 31,
              "DBGrid2= " + Memo(Numbered(100)));
}

// Veldrin guide, 12 rows: the "*" line on 24, so the observation would
// start on 25; the page breaks first and the observation starts on 12 of
// page 2.
TEST_F(FamiliaPHostTest, VeldrinGuideObservationBelowTheItemArea) {
  KeepRows(3104, 312);
  const HostRun r = PrintGolden("veldrin_guia_12.dump", "ex_impressao_guia_transito_veldrinbeef",
                                31, "DBGrid2=33 " + kRodape + " " + Memo(Numbered(100)));
  EXPECT_EQ(Column(r.dump, "page 2:", 5).substr(0, 10), "12|\"OBS:\"\n");
}

}  // namespace
