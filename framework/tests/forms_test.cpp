// The first-generation bases: the toolbar frame, Enter moving between
// fields (a memo keeps its line break, a data grid steps its column), and
// closing with "&Sair" or Esc.
#include "C_Form5.h"
#include "db/client_dataset.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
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

// The controls are created in the order EA, MM, EB, and the expected focus moves follow it. The
// memo sits in the middle, so the test sees Enter arrive in it and then stay there.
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

  // Names are noted after each Enter: EA leads to MM, MM keeps the focus and gains a second line
  // ("linha", "dois"), and EB, the last field, wraps to EA.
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

  // The button must give the same modal result as Esc above.
  driver_.ExpectForm("F_Teste").Click("B_Sair");
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
}

// Enter in a data grid steps the selected column to the right, skipping
// hidden (and, in the grid pack, unfocusable) columns, from the last back to
// the first; the focus stays on the grid. A data-aware edit moves on.
TEST_F(Forms5Test, EnterInADataGridStepsTheColumnAndWraps) {
  db::TClientDataSet cds;
  for (const char* name : {"A", "B", "C", "D"}) cds.FieldDefs().Add(name, db::ftString, 10);
  cds.CreateDataSet();
  cds.Append();
  cds.FieldByName("A").SetAsString("a");
  cds.Post();
  db::TDataSource ds;
  ds.SetDataSet(&cds);

  auto* form = vcl::Create<TF_Single_Form5>(vcl::Application(), "F_Teste");
  auto* edit = vcl::Create<vcl::TDBEdit>(*form, "DBE");
  edit->SetParent(form);
  auto* grade = vcl::Create<vcl::TDBGrid>(*form, "DBG");
  grade->SetParent(form);
  grade->SetDataSource(&ds);
  // With B hidden, the steps from column 0 are 2, 3 and back to 0.
  grade->Columns()[1].SetVisible(false);
  auto* cx = vcl::Create<vcl::TcxGrid>(*form, "CXG");
  cx->SetParent(form);
  auto* view = vcl::Create<vcl::TcxGridDBTableView>(*form, "View");
  view->SetDataSource(&ds);
  cx->Levels().Add().SetGridView(view);
  for (const char* name : {"A", "B", "C", "D"}) view->CreateColumn(name)->SetFieldName(name);
  // B cannot take the focus and C is hidden, which leaves A and D as the stops of this view.
  view->Columns(1)->SetFocusing(false);
  view->Columns(2)->SetVisible(false);
  // In the banded view the step order has to follow what is displayed, band by band, and not the
  // order in which the columns were created.
  auto* banded = vcl::Create<vcl::TcxGridDBBandedTableView>(*form, "Banded");
  banded->SetDataSource(&ds);
  banded->AddBand("um");
  banded->AddBand("dois");
  for (const char* name : {"A", "B", "C"}) banded->CreateColumn(name)->SetFieldName(name);
  banded->Columns(0)->SetBandIndex(1);  // A shows after B and C

  std::vector<std::string> passos;
  // Each note is the active control's name, a colon and the column: an index for the data grid, a
  // column name for the grid-pack grid, or "-" while no column has the focus there.
  auto nota = [&](vcl::TCustomForm& f) {
    std::string passo = f.ActiveControl()->Name() + ":";
    if (f.ActiveControl() == grade) passo += std::to_string(grade->SelectedIndex());
    if (f.ActiveControl() == cx) {
      vcl::TcxGridDBColumn* coluna = cx->FocusedView()->FocusedColumn();
      passo += coluna != nullptr ? coluna->Name() : "-";
    }
    passos.push_back(passo);
  };
  // Held by reference so that the loops below extend the queued script itself; nothing plays until
  // ShowModal. The first Enter leaves the data-aware edit and lands on the data grid at column 0.
  auto& roteiro = driver_.ExpectForm("F_Teste").Focus("DBE").Key("Enter").Run(nota);
  for (int i = 0; i < 3; ++i) roteiro.Key("Enter").Run(nota);
  // Giving the grid the focus selects no column, hence "CXG:-"; the three Enters that follow reach
  // A, D and A again.
  roteiro.Focus("CXG").Run(nota);
  for (int i = 0; i < 3; ++i) roteiro.Key("Enter").Run(nota);
  // Switches views without leaving the grid, so the next Enter starts in the banded view with its
  // first displayed column, B.
  roteiro.Run([&](vcl::TCustomForm&) { cx->SetFocusedView(banded); });
  // Four Enters give B, C, A and B, one full round and the wrap.
  for (int i = 0; i < 4; ++i) roteiro.Key("Enter").Run(nota);
  roteiro.Key("Esc");
  form->ShowModal();
  EXPECT_EQ(passos,
            (std::vector<std::string>{"DBG:0", "DBG:2", "DBG:3", "DBG:0", "CXG:-", "CXG:A", "CXG:D",
                                      "CXG:A", "CXG:B", "CXG:C", "CXG:A", "CXG:B"}));
  // False means that no column was stepped: the function must accept a control that is not a grid,
  // and null.
  EXPECT_FALSE(AvancaColunaDaGrade(edit));
  EXPECT_FALSE(AvancaColunaDaGrade(nullptr));
}

}  // namespace
