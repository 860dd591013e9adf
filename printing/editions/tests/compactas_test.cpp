// The compact editions in-process, on a certificate form the host's code
// builds and prepares for loading list 1: what the Parul guide leaves in
// Memo1, on a normal end and when the print fails.
#include "ImpressaoCompacta.h"
#include "dual_layout_fixture.h"
#include "rtl/exceptions.h"

namespace {

using namespace dual_layout_testing;
using CompactasTest = DualLayoutTest;

TEST_F(CompactasTest, ParulGuideLeavesMemo1OnOneLine) {
  const Choices choices = {{"DBGrid2", "1"}, {"Memo1", "Memo um\\n  Memo dois\\n"}};
  const textprint::PageStore& pages = Print(ImprimeGuiaTransitoParul, 1, choices);
  // Printed with the order observation joined to the memo's last line
  // (17 rows on 15 to 31, the star line on 32, the memo from 33).
  const auto memo = AtColumn(pages, 0, 6);
  ASSERT_GE(memo.size(), 4u);
  EXPECT_EQ(memo[0], std::pair(32, std::string(73, '*')));
  EXPECT_EQ(memo[1], std::pair(33, std::string("OBS : ")));
  EXPECT_EQ(memo[2], std::pair(33, std::string("      Memo um")));
  EXPECT_EQ(memo[3].first, 34);
  EXPECT_EQ(memo[3].second.rfind("        Memo dois Lote de exportação", 0), 0u) << memo[3].second;
  EXPECT_EQ(form->Memo1->Text(), "Memo um Memo dois");

  // A refused position whose error event raises ends the print in its item
  // loop: the memo gets the same text back.
  form->Memo1->SetText("Memo um\nMemo dois");
  host::AplicaEscolhas(*form, {{"RDprint1.TamanhoQteColunas", "110"}});
  form->RDprint1->OnError = [](const std::string& message) { throw rtl::Exception(message); };
  EXPECT_THROW(Print(ImprimeGuiaTransitoParul, 1, {{"DBGrid2", "1"}}), rtl::Exception);
  EXPECT_EQ(form->Memo1->Text(), "Memo um Memo dois");
}

}  // namespace
