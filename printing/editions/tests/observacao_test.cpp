// The memo guard and the observation slices, on a certificate form of
// their own.
#include "Observacao.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "vcl_test_support.h"

namespace {

using editions::FatiasObservacao;
using editions::GuardaMemo;

class ObservacaoTest : public vcl::testing::VclTest {
 protected:
  // The form owns Memo1, so the Free in TearDown releases both objects.
  void SetUp() override {
    VclTest::SetUp();
    form = vcl::Create<TF_CertificadoInspecao>(vcl::Application(), "F_CertificadoInspecao");
    memo = vcl::Create<vcl::TMemo>(*form, "Memo1");
  }
  void TearDown() override {
    form->Free();
    VclTest::TearDown();
  }
  TF_CertificadoInspecao* form = nullptr;
  vcl::TMemo* memo = nullptr;
};

TEST_F(ObservacaoTest, GuardGivesTheMemoItsTextBackOnEveryExit) {
  memo->SetText("antes");
  {
    // The inner block ends the guard's life before the check, which shows that its destructor puts
    // "antes" back.
    GuardaMemo guarda(*memo);
    memo->SetText("durante");
  }
  EXPECT_EQ(memo->Text(), "antes");
  try {
    // With a second argument the guard gives back that text instead of the one it found, here
    // while an exception unwinds the block.
    GuardaMemo guarda(*memo, "depois");
    memo->SetText("durante");
    throw rtl::EAbort();
  } catch (const rtl::EAbort&) {
  }
  EXPECT_EQ(memo->Text(), "depois");
}

TEST_F(ObservacaoTest, SlicesAreCutFromTheTrimmedText) {
  const std::string a126(126, 'a');
  struct Case {
    const char* name;
    std::string texto;
    std::vector<std::string> fatias;
  };
  // A trimmed text of one character yields no slice, yet the lone "c" of the 253 case stays, so
  // the minimum applies to the whole text. In the line-break case 20 characters and 118 blanks put
  // "fim" at position 139, inside the second slice.
  const Case cases[] = {
      {"empty", "", {}},
      {"one character", "  x\n", {}},
      {"two characters", "xy", {"xy"}},
      {"a line break and 126", "\r\n" + a126, {a126}},
      {"blanks and 126", "   " + a126 + "  ", {a126}},
      {"127", a126 + "b", {a126, "b"}},
      {"253", a126 + a126 + "c", {a126, a126, "c"}},
      {"past 378 is dropped",
       std::string(400, 'd'),
       {std::string(126, 'd'), std::string(126, 'd'), std::string(126, 'd')}},
      {"breaks inside become blanks, slices trimmed",
       "linha um\r\nlinha dois" + std::string(118, ' ') + "fim",
       {"linha um  linha dois", "fim"}},
      {"characters, not bytes", std::string(125, 'a') + "ção", {std::string(125, 'a') + "ç", "ão"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatiasObservacao(*form, c.texto), c.fatias) << c.name;
  }
  // Width 3 and at most 2 slices keep six of the seven characters, so "g" is dropped.
  EXPECT_EQ(FatiasObservacao(*form, "abcdefg", 3, 2), (std::vector<std::string>{"abc", "def"}));
}

}  // namespace
