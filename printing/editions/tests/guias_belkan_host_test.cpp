// The Belkan, Belkan Para and Pendaro guides as people run them through the
// host on demo loading list 1, order 1 (its rows cut where a case says, its
// order observation cleared unless a case keeps it), the clock at 16/12/2026.
//
// Each golden dump was checked by hand against the guides' tables: the item
// rows from line F (Pendaro 14, Belkan guides 15) at the columns D, P, Q, N
// (6, 70, 90, 110; Belkan Para 4, 66, 85, 108) with the weight ",0.000" in
// 15 and the quantity ",0.00" in 9; 74 "*" (word 16) after the last row;
// "OBS:" at D and the memo lines after a blank at O (12; Belkan Para 10,
// word 16), cut to 72 (Pendaro) or widened to 72; every block text at the
// line and column of the edition's block table with the page's totals; the
// date of the Belkan guides the invoice's emission date (10/03/2026), of the
// Pendaro guide the company's billing date (the day of its latest invoice,
// 11/03/2026). The comment of each case says what its dump shows beyond that.
#include <string>
#include <vector>

#include "editions_host.h"

namespace {

using namespace editions_host;
using dual_layout_host::ExpectGolden;
using GuidesHostTest = EditionsHostTest;

const char* kPendaro = "ex_impressao_guia_transito_pendaro";
const char* kBelkan = "ex_impressao_guia_transito_belkan";
const char* kBelkanPara = "ex_impressao_guia_transito_belkan_para";

const std::string kChoices = "DBGrid2=1 edGrau1=-18 edtNLacre=L-90 VexlorDateTimeEdit3=06:30:00";

// Two memo lines at the form's width of 67, the second short.
const std::string kMemo2 = Memo(
    "Produto de origem animal inspecionado, transportado em veiculo refrigerado a -18 "
    "graus.");

// `n` short memo lines.
std::string Lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += (i > 1 ? "\\n" : "") + std::string("LINHA ") + std::to_string(i);
  return Memo(out);
}

struct Case {
  const char* golden;
  const char* export_name;
  int rows;
  std::string choices;
};

// Cases whose dumps were checked (beyond the tables above):
// - *_guia_10 / belkan_para_guia_14: exactly R rows and an empty memo: one page, no
//   asterisk line, no "OBS:", the last block with the page's totals.
// - *_guia_10_obs / belkan_para_guia_14_obs: R rows and two memo lines: page 1 ends
//   with its block; page 2 has "OBS:" and the first line on F, the second
//   on F + 1, a block with zero totals. Pendaro's first line cut at 72.
// - belkan_guia_memo_longo: 3 rows, asterisks on 18, twelve memo lines: "OBS:"
//   and lines 1 to 6 on 19 to 24, the block, "OBS:" again with lines 7 to 12
//   on 15 to 20 of page 2.
// - belkan_para_guia_memo_longo: 3 rows, asterisks on 18, fifteen memo lines:
//   "OBS:" and lines 1 to 10 on 19 to 28 (word 16), the block that breaks
//   the page with NOTAS at 27 and edSerie at 50; page 2 "OBS:" and lines 11
//   to 15 on 15 to 19, the last block with NOTAS at 23 and edSerie at 53.
TEST_F(GuidesHostTest, PrintsMatchTheirCheckedDumps) {
  const std::vector<Case> cases = {
      {"pendaro_guia_10.dump", kPendaro, 10, kChoices},
      {"belkan_guia_10.dump", kBelkan, 10, kChoices},
      {"belkan_para_guia_14.dump", kBelkanPara, 14, kChoices},
      {"pendaro_guia_10_obs.dump", kPendaro, 10, kChoices + kMemo2},
      {"belkan_guia_10_obs.dump", kBelkan, 10, kChoices + kMemo2},
      {"belkan_para_guia_14_obs.dump", kBelkanPara, 14, kChoices + kMemo2},
      {"belkan_guia_memo_longo.dump", kBelkan, 3, kChoices + Lines(12)},
      {"belkan_para_guia_memo_longo.dump", kBelkanPara, 3, kChoices + Lines(15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    SetUp();
    KeepRows(1, c.rows);
    SetObservation(1, "");
    HostRun r = Print(c.export_name, 1, c.choices);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ExpectGolden(c.golden, r.dump);
  }
}

// With the transfer box ticked and an empty split sender, the Belkan guide
// prints no sender and the Pendaro guide the row's; both take a typed split
// mark.
TEST_F(GuidesHostTest, SplitEditsWithTheBoxTicked) {
  KeepRows(1, 2);
  const std::string choices = kChoices + " CheckBox2=1 edtMarca=MARCA-T";
  HostRun b = Print(kBelkan, 1, choices);
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  EXPECT_EQ(At(b.dump, 1, 27, 90), "");
  EXPECT_EQ(At(b.dump, 1, 28, 25), "     28   25    64 \"MARCA-T\"");
  HostRun p = Print(kPendaro, 1, choices);
  ASSERT_EQ(p.status, 0) << p.out << p.err;
  EXPECT_EQ(At(p.dump, 1, 27, 90), "     27   90    64 \"Frigorífico Demonstração Ltda\"");
  EXPECT_EQ(At(p.dump, 1, 28, 25), "     28   25    64 \"MARCA-T\"");
}

}  // namespace
