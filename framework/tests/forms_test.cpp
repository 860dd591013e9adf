// The first-generation bases: the toolbar frame, Enter moving between
// fields (a memo keeps its line break), and closing with "&Sair" or Esc.
#include "C_Form5.h"
#include "vcl/stdctrls.h"
#include "vcl_test_support.h"

namespace {

class Forms5Test : public vcl::testing::VclTest {};

TEST_F(Forms5Test, GlobalFormFrame) {
  auto* form = vcl::Create<TF_Global_Form5>(vcl::Application(), "F");
  EXPECT_EQ(form->Caption(), "<Inserir um Título>");
  EXPECT_EQ(form->ToolBar1->ButtonWidth(), 70);
  EXPECT_EQ(form->ToolBar1->ButtonHeight(), 26);
  EXPECT_EQ(form->ToolBar1->Parent(), form->Panel_TopToolBar);
}

TEST_F(Forms5Test, EnterMovesOnAMemoKeepsItEscCloses) {
  auto* form = vcl::Create<TF_Single_Form5>(vcl::Application(), "F_Teste");
  auto* a = vcl::Create<vcl::TEdit>(*form, "EA");
  a->SetParent(form);
  auto* memo = vcl::Create<vcl::TMemo>(*form, "MM");
  memo->SetParent(form);
  auto* b = vcl::Create<vcl::TEdit>(*form, "EB");
  b->SetParent(form);
  EXPECT_EQ(form->B_Sair->Caption(), "&Sair");
  EXPECT_EQ(form->B_Sair->Hint(), "Fechar a tela");
  EXPECT_EQ(form->BorderIcons(), vcl::biSystemMenu | vcl::biMinimize);
  EXPECT_TRUE(form->KeyPreview());

  std::vector<std::string> focused;
  auto note = [&](vcl::TCustomForm& f) { focused.push_back(f.ActiveControl()->Name()); };
  driver_.ExpectForm("F_Teste")
      .Focus("EA")
      .Key("Enter")
      .Run(note)
      .Type("linha")
      .Key("Enter")
      .Run(note)
      .Type("dois")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(memo->Lines().Count(), 2); })
      .Focus("EB")
      .Key("Enter")
      .Run(note)
      .Key("Esc");
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  EXPECT_EQ(focused, (std::vector<std::string>{"MM", "MM", "EA"}));

  driver_.ExpectForm("F_Teste").Click("B_Sair");
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
}

}  // namespace
