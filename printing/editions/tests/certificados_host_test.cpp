// The Zantor certificate, the Voltrina guide and the Belkan and Belkan Para
// certificates as people run them through the host on demo loading list 1
// (order 1's rows cut where a case says, its order observation cleared
// unless a case keeps it), the clock at 16/12/2026.
//
// Each golden dump was checked by hand against the editions' tables: the
// device settings in the page header (Zantor 44 lines, 94 columns, pitch
// code 1; Voltrina 68 lines, eight lines per inch, pitch code 3; Belkan on
// RDprint1 as the host opens it, Belkan Para on RDprint2 at pitch code 3);
// the item rows from line F (Zantor 12, Voltrina 19, Belkan 15) at the
// edition's columns and widths; the asterisk line right after the last
// row; the observation slices (Zantor 86 at 4, Belkan 126 at D); the block
// texts at the lines and columns of their tables with the page's totals;
// the document date: typed 15/03/2026, else the billing date 11/03/2026
// (Zantor, Voltrina) or the note's 10/03/2026 (Belkan). The comment of each
// case says what its dump shows beyond that.
#include <string>
#include <vector>

#include "editions_host.h"

namespace {

using namespace editions_host;
using dual_layout_host::ExpectGolden;
using CertificatesHostTest = EditionsHostTest;

const char* kZantor = "ex_impressao_certificado_sanitario_zantor";
const char* kVoltrina = "ex_impressao_guia_transito_voltrina";
const char* kBelkan = "ex_impressao_certificado_sanitario_belkan";
const char* kBelkanPara = "ex_impressao_certificado_sanitario_belkan_para";

const std::string kChoices = "edGrau1=-18 edtNLacre=L-90 VexlorDateTimeEdit3=06:30:00";

// A text of `n` characters, each run of 86 one letter ("A" first), so that
// every slice shows where it was cut.
std::string Lettered(int n, int run) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>('A' + (i / run) % 26);
  return out;
}

struct Case {
  const char* golden;
  const char* export_name;
  int rows;  // of order 1; 0: orders 1 and 2 whole
  std::string choices;
};

// Cases whose dumps were checked (beyond the tables above):
// - zantor_10_obs: 10 rows on 12 to 21, a memo of 20 characters: page 1
//   ends with the block and "CONTINUA..." at (22, 4); page 2 has the slice
//   on 12 (no asterisks: the page holds no row) and the block.
// - zantor_8_200: 8 rows, 200 characters: asterisks on 20, slice 1 on 21,
//   block and "CONTINUA...", slices 2 and 3 on 12 and 13 of page 2.
// - zantor_173: 2 rows, 173 characters: asterisks on 14, slices on 15, 16
//   and 17, the third the one "C" at position 173; billing date typed.
// - voltrina_19: orders 1 and 2 (19 rows; no "DIVERSOS": the decision
//   falls on the second row, of the same customer), three memo lines: page
//   1 rows on 19 to 37 (volumes at 95, package at 115) and the block with
//   notes "1001 a 1002"; page 2 "OBS:" on 19 and the lines widened to 74
//   after a blank at 8 on 19 to 21 (the last, without a blank, as typed),
//   the block with zero totals.
// - belkan_certificado_10 / _10_obs: exactly 10 rows on 15 to 24; without a memo
//   the temperature line on 25 and the last block on the same page (totals
//   in it); with a memo line, page 1 ends with its block without totals
//   and "CONTINUA..." at (24, 124), page 2 holds the slice on 15, the
//   temperature on 16 and the last block with zero totals.
// - belkan_para_certificado_400: 3 rows, asterisks on 18, 400 characters: slices on
//   19 to 21 (to character 378), the grades unlabelled on 22, "Temp.: " on
//   23, the last block.
TEST_F(CertificatesHostTest, PrintsMatchTheirCheckedDumps) {
  const std::vector<Case> cases = {
      {"zantor_10_obs.dump", kZantor, 10, "DBGrid2=1 " + kChoices + Memo("Carga sob refrigeracao")},
      {"zantor_8_200.dump", kZantor, 8, "DBGrid2=1 " + kChoices + Memo(Lettered(200, 86))},
      {"zantor_173.dump", kZantor, 2,
       "DBGrid2=1 edit_data_emissao=15/03/2026 " + kChoices + Memo(Lettered(173, 86))},
      {"voltrina_19.dump", kVoltrina, 0,
       "DBGrid2=1,2 " + kChoices + Memo("PRIMEIRA LINHA DO MEMO\\nSEGUNDA LINHA\\nTERCEIRA")},
      {"belkan_certificado_10.dump", kBelkan, 10, "DBGrid2=1 " + kChoices},
      {"belkan_certificado_10_obs.dump", kBelkan, 10,
       "DBGrid2=1 " + kChoices + Memo("Carga sob refrigeracao")},
      {"belkan_para_certificado_400.dump", kBelkanPara, 3,
       "DBGrid2=1 " + kChoices + Memo(Lettered(400, 126))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    SetUp();
    if (c.rows > 0) KeepRows(1, c.rows);
    SetObservation(1, "");
    SetObservation(2, "");
    HostRun r = Print(c.export_name, 1, c.choices);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ExpectGolden(c.golden, r.dump);
  }
}

// Without a typed date the Zantor certificate and the Pendaro guide take
// the billing date; a null one, or no billing package, gives today's date
// without a dialog (an unexpected dialog would fail the run).
TEST_F(CertificatesHostTest, BillingDateFallsBackToToday) {
  struct Edition {
    const char* export_name;
    int line, day, month, year;
    const char* font;
  };
  const Edition editions[] = {{kZantor, 34, 66, 71, 89, "32"},
                              {"ex_impressao_guia_transito_pendaro", 35, 88, 99, 126, "16"}};
  KeepRows(1, 1);
  auto expect = [](const std::string& dump, const Edition& e, const char* day, const char* month) {
    auto text = [&e](int column, const char* value) {
      char line[96];
      std::snprintf(line, sizeof line, "%7d %4d %5s \"%s\"", e.line, column, e.font, value);
      return std::string(line);
    };
    EXPECT_EQ(At(dump, 1, e.line, e.day), text(e.day, day));
    EXPECT_EQ(At(dump, 1, e.line, e.month), text(e.month, month));
    EXPECT_EQ(At(dump, 1, e.line, e.year), text(e.year, "26"));
  };
  for (const Edition& e : editions) {
    HostRun r = Print(e.export_name, 1, "DBGrid2=1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect(r.dump, e, "11", "Março");
  }
  Exec("NAVIR_VEN",
       "CREATE OR REPLACE PACKAGE BODY NAVIR_VEN.PKG_NOTA_SAIDA IS\n"
       "  FUNCTION DATA_FATURAMENTO(P_CODIGO_EMPRESA IN NUMBER) RETURN DATE IS\n"
       "  BEGIN\n"
       "    RETURN NULL;\n"
       "  END DATA_FATURAMENTO;\n"
       "END PKG_NOTA_SAIDA;");
  for (const char* step : {"null", "dropped"}) {
    SCOPED_TRACE(step);
    for (const Edition& e : editions) {
      HostRun r = Print(e.export_name, 1, "DBGrid2=1");
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      expect(r.dump, e, "16", "Dezembro");
    }
    if (std::string(step) == "null") Exec("NAVIR_VEN", "DROP PACKAGE NAVIR_VEN.PKG_NOTA_SAIDA");
  }
}

}  // namespace
