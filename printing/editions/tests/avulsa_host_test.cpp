// The stand-alone Veldrin guide and certificate as people run them through
// the host: the stand-alone form on company 1 ("Campo Verde - MT"), item
// rows typed as products 1 to 19 (weight 1000 + 10 * n, volume n, "CAIXAS"),
// the header edits, the clock fixed at 16/12/2026.
//
// Each golden dump was checked by hand against the editions' tables: item
// rows at the edition's columns (guide 5, 76, 96, 115 from line 12;
// certificate 9, 76, 97, 110 from line 11) with the weight ",0.000" in 15
// and the volume ",0.00" in 9 (guide) or 10 (certificate); the asterisk line
// (74 or 73 "*", word 16) right after the last row; the observation slices
// of 126 characters at the description column, filled with "X" to the
// block's last line (guide 25, certificate 22); every footer text at the
// line and column of its table with the page's totals, the day, the month
// name and the year (word 16). The comment of each case says what its dump
// shows beyond that.
#include <string>
#include <vector>

#include "editions_host.h"

namespace {

using namespace editions_host;
using dual_layout_host::ExpectGolden;
using StandAloneHostTest = EditionsHostTest;

const char* kGuia = "ex_impressao_guia_transito_avulso_veldrin";
const char* kCertificado = "ex_impressao_certificado_sanitario_avulso_veldrin";

// Typed rows of products 1 to n.
std::string Rows(int n) {
  std::string out;
  for (int p = 1; p <= n; ++p) {
    out += " 'Item=" + std::to_string(p) + ";" + std::to_string(1000 + 10 * p) + ",5;" +
           std::to_string(p) + ";CAIXAS'";
  }
  return out;
}

// The header edits of a typical document.
const std::string kHeader =
    " Edit8=4711 Edit9=1 Edit10=-18 'Edit12=CAMPO VERDE - MT' 'Edit13=FRIGODEMO LTDA'"
    " 'Edit2=IMPORTADORA ATLANTICA' 'Edit14=S.I.F. 1234' 'Edit15=FRIGODEMO LTDA'"
    " 'Edit3=PLACA: XYZ9K87' 'Edit4=LISBOA - PT' Edit5=06:30:00 Edit6=L-90";

// A text of `n` characters, each run of 126 one letter ("A" first), so
// that every slice shows where it was cut.
std::string Lettered(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>('A' + (i / 126) % 26);
  return out;
}

struct Case {
  const char* golden;
  const char* export_name;
  std::string choices;
};

// Cases whose dumps were checked (beyond the tables above):
// - avulso_guia_vazia / avulso_certificado_vazio: no rows, empty memo: no asterisk line,
//   126 "X" on guide lines 12 to 25 (certificate 11 to 22), zero totals, one
//   page; the certificate prints no Edit12 and no city, the year as "26".
// - avulso_guia_15_obs: 15 rows fill lines 12 to 26 of page 1 (no asterisk line,
//   totals 16.207,500 and 120,00); page 2 holds "OBS:" and the memo on line
//   12, "X" rows 13 to 25, a footer with zero totals.
// - avulso_guia_obs_longa: 2 rows, asterisks on 14, an observation of 1900
//   characters in 16 slices of 126 from line 15 ("OBS:" and 122 "A" first,
//   each later slice 4 letters of the run before and 122 of the next):
//   lines 15 to 25 on page 1, footer with the rows' totals, slices 12 to 16
//   from line 12 of page 2 (the last: 4 "O", 10 "P", 112 "X"), "X" rows to 25,
//   zero totals.
// - avulso_guia_14_obs: 14 rows and the asterisks on 26 leave no row of the
//   block: the footer, then page 2 with "OBS:" and the memo on 12 and "X"
//   rows to 25.
// - avulso_certificado_12_obs: 12 rows (11 to 22), the memo: footer, "CONTINUA..."
//   at (22, 124), page 2 with the memo on 11 and "X" rows to 22.
// - avulso_certificado_11_obs: 11 rows and the asterisks on 22: footer,
//   "CONTINUA..." at (21, 124) (the last row's line), the memo on a new
//   page.
TEST_F(StandAloneHostTest, PrintsMatchTheirCheckedDumps) {
  const std::vector<Case> cases = {
      {"avulso_guia_vazia.dump", kGuia, kHeader},
      {"avulso_certificado_vazio.dump", kCertificado, kHeader},
      {"avulso_guia_15_obs.dump", kGuia, kHeader + Rows(15) + Memo("Carga refrigerada.")},
      {"avulso_guia_obs_longa.dump", kGuia, kHeader + Rows(2) + Memo(Lettered(1900))},
      {"avulso_guia_14_obs.dump", kGuia, kHeader + Rows(14) + Memo("Carga refrigerada.")},
      {"avulso_certificado_12_obs.dump", kCertificado,
       kHeader + Rows(12) + Memo("Carga refrigerada.")},
      {"avulso_certificado_11_obs.dump", kCertificado,
       kHeader + Rows(11) + Memo("Carga refrigerada.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    HostRun r = Print(c.export_name, 1, c.choices);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ExpectGolden(c.golden, r.dump);
  }
}

// A line break inside the observation becomes a blank; a slice ends at
// exactly 126 characters, inside a word; a memo of blank lines prints no
// "OBS:", only "X" rows.
TEST_F(StandAloneHostTest, ObservationSlices) {
  const std::string first = "OBS:LINHA UM";
  const std::string word(200, 'W');
  HostRun r = Print(kGuia, 1, Memo("LINHA UM\\nLINHA DOIS " + word));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string head = first + " LINHA DOIS ";
  const std::string slice1 = head + std::string(126 - head.size(), 'W');
  EXPECT_EQ(At(r.dump, 1, 12, 5), "     12    5    64 \"" + slice1 + "\"");
  const std::string rest(200 - (126 - head.size()), 'W');
  EXPECT_EQ(At(r.dump, 1, 13, 5),
            "     13    5    64 \"" + rest + std::string(126 - rest.size(), 'X') + "\"");

  r = Print(kGuia, 1, Memo("\\n\\n"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(At(r.dump, 1, 12, 5), "     12    5    64 \"" + std::string(126, 'X') + "\"");
  EXPECT_EQ(r.dump.find("OBS:"), std::string::npos);
}

// Bad input on the host's side fails with a clear text and prints nothing.
TEST_F(StandAloneHostTest, RejectsMalformedRowsAndForeignCompanies) {
  HostRun r = Print(kGuia, 1, " 'Item=1;10'");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("An item row is PRODUCT;WEIGHT;VOLUME;KIND, not '1;10'"), std::string::npos)
      << r.err;
  r = Print(kGuia, 99, "");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("The user may not work with company 99"), std::string::npos) << r.err;
}

}  // namespace
