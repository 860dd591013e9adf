// The data grid and the control grid over a query of the in-memory
// database: rows with display formats, title clicks, multi-select, Enter
// moving one column right and wrapping through the test base form, typing
// in cells, the drawing hook on a row that is not current, and the control
// grid's rows of panels.
#include "vcl/dbgrids.h"

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/ui_driver.h"

namespace vcl {
namespace {

class ItemForm : public testing::TestBaseForm {
 public:
  ItemForm() {
    G = Create<TDBGrid>(*this, "G");
    G->SetParent(this);
    E_Depois = Create<TEdit>(*this, "E_Depois");
    E_Depois->SetParent(this);
  }
  TDBGrid* G;
  TEdit* E_Depois;
};

class DataGrid : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Exec(
        "CREATE TABLE NAVIR.ITEM (ID NUMBER PRIMARY KEY, PRODUTO VARCHAR2(20), "
        "QUANTIDADE NUMBER, VALOR NUMBER)");
    Exec("INSERT INTO NAVIR.ITEM VALUES (1, 'Alcatra', 10, 1234.5)");
    Exec("INSERT INTO NAVIR.ITEM VALUES (2, 'Fraldinha', 5, 999)");
    Exec("INSERT INTO NAVIR.ITEM VALUES (3, 'Picanha', 2, 2000)");
    itens = &Query("SELECT * FROM NAVIR.ITEM ORDER BY ID", "NAVIR.ITEM");
    itens->Open();
    itens->FieldByName("VALOR").SetDisplayFormat(",0.00");
    itens->AfterScroll = [this](db::TDataSet&) { ++scrolls; };
    source.SetDataSet(itens);
    form = Create<ItemForm>(Application(), "F_Item");
    grid = form->G;
    grid->Columns().Add("PRODUTO").Title().SetCaption("Produto");
    grid->Columns().Add("QUANTIDADE").Title().SetCaption("Qtde");
    grid->Columns().Add("VALOR");
    grid->SetDataSource(&source);
    form->Show();
  }
  void Do(const UiAction& action) { Application().Perform(*form, action); }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < grid->RowCount(); ++row) texts.push_back(grid->CellText(row, column));
    return texts;
  }

  db::TQuery* itens = nullptr;
  db::TDataSource source;
  ItemForm* form = nullptr;
  TDBGrid* grid = nullptr;
  int scrolls = 0;
};

TEST_F(DataGrid, RowsWithDisplayFormatsTitleClicksAndMultiSelect) {
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alcatra", "Fraldinha", "Picanha"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1.234,50", "999,00", "2.000,00"}));
  EXPECT_EQ(grid->Columns()[2].Title().Caption(), "VALOR");  // the field's label
  EXPECT_EQ(scrolls, 0);  // reading the rows is no scroll of the form's
  EXPECT_TRUE(itens->Bof());
  EXPECT_EQ(grid->CurrentRow(), 0);

  std::vector<std::string> clicked;
  grid->OnTitleClick = [&](TColumn* column) { clicked.push_back(column->FieldName()); };
  Do(ui::Pick("G", "title Qtde"));
  Do(ui::Pick("G", "title VALOR"));
  EXPECT_EQ(clicked, (std::vector<std::string>{"QUANTIDADE", "VALOR"}));

  TDBGridOptions options = grid->Options();
  grid->SetOptions(options.Include(TDBGridOption::dgMultiSelect));
  Do(ui::Pick("G", "select 1"));
  Do(ui::Pick("G", "select 3"));
  EXPECT_EQ(grid->SelectedRows().Count(), 2);
  EXPECT_EQ(grid->CurrentRow(), 2);
  EXPECT_EQ(itens->FieldByName("PRODUTO").AsString(), "Picanha");
  Do(ui::Pick("G", "row 2"));  // a plain click drops the marks
  EXPECT_EQ(grid->SelectedRows().Count(), 0);

  Do(ui::Pick("G", "select 1"));
  Do(ui::Pick("G", "select 3"));
  driver_.ExpectDialog(DialogKind::Confirmation, "Delete all selected records?").Answer(mrOk);
  Do(ui::Key("Ctrl+Del"));
  EXPECT_EQ(Column(0), std::vector<std::string>{"Fraldinha"});
  EXPECT_EQ(grid->SelectedRows().Count(), 0);
}

TEST_F(DataGrid, EnterMovesOneColumnRightAndWrapsToTheFirst) {
  Do(ui::Focus("G"));
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Do(ui::Key("Enter"));
    seen.push_back(grid->SelectedIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(form->ActiveControl(), grid);  // Enter stays in the grid
}

TEST_F(DataGrid, TypingInACellEditsTheRecordAndReadOnlyCellsRefuse) {
  Do(ui::Focus("G"));
  grid->SetSelectedIndex(1);
  Do(ui::Type("7"));
  EXPECT_EQ(itens->State(), db::dsEdit);
  EXPECT_EQ(grid->CellText(0, 1), "7");
  EXPECT_EQ(itens->FieldByName("QUANTIDADE").AsFloat(), 10);  // pending in the cell
  Do(ui::Key("Enter"));  // the next column: the cell is written
  EXPECT_EQ(itens->FieldByName("QUANTIDADE").AsFloat(), 7);
  EXPECT_EQ(grid->SelectedIndex(), 2);

  grid->Columns()[2].SetReadOnly(true);
  int beeps = Application().BeepCount();
  Do(ui::Type("1"));
  EXPECT_GT(Application().BeepCount(), beeps);
  EXPECT_EQ(grid->CellText(0, 2), "1.234,50");

  Do(ui::Key("Down"));  // leaving the record posts it
  EXPECT_EQ(itens->State(), db::dsBrowse);
  EXPECT_EQ(grid->CurrentRow(), 1);
  itens->ApplyUpdates();
  EXPECT_EQ(Scalar("SELECT QUANTIDADE FROM NAVIR.ITEM WHERE ID = 1"), "7");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"7", "5", "2"}));

  grid->SetSelectedIndex(1);
  Do(ui::Type("9"));
  itens->Post();  // a text pending in the cell is written first
  EXPECT_EQ(Column(1), (std::vector<std::string>{"7", "9", "2"}));
}

// A grid over 300 records reads the records of the rows asked for, not
// every record: the ids whose texts were read are counted through the
// field's OnGetText handler, which runs for each record read.
TEST_F(DataGrid, AClickReadsOnlyTheRowsAskedForAndAnEditedRowReadsAgain) {
  for (int id = 4; id <= 300; ++id)
    Exec("INSERT INTO NAVIR.ITEM VALUES (" + std::to_string(id) + ", 'Corte " + std::to_string(id) +
         "', " + std::to_string(id % 7) + ", 1)");
  itens->Close();
  itens->Open();
  scrolls = 0;
  std::vector<int> lidos;
  itens->FieldByName("PRODUTO").OnGetText = [&](db::TField& f, std::string& text, bool) {
    lidos.push_back(f.DataSet()->FieldByName("ID").AsInteger());
    text = f.AsString();
  };
  Do(ui::Pick("G", "row 250"));
  EXPECT_EQ(grid->RowCount(), 300);
  EXPECT_EQ(grid->CurrentRow(), 249);
  EXPECT_EQ(itens->FieldByName("ID").AsInteger(), 250);
  EXPECT_EQ(lidos, std::vector<int>{}) << "the click read no record's texts";

  // Rows shown: each record read once, whatever its columns.
  EXPECT_EQ(grid->CellText(9, 0), "Corte 10");
  EXPECT_EQ(grid->CellText(9, 1), "3");
  EXPECT_EQ(grid->CellText(0, 0), "Alcatra");
  EXPECT_EQ(grid->CellText(249, 0), "Corte 250");  // the current record, through its field
  EXPECT_EQ(lidos, (std::vector<int>{10, 1, 250}));
  EXPECT_EQ(itens->FieldByName("ID").AsInteger(), 250);
  EXPECT_EQ(scrolls, 1);  // the click's own

  // An edited record shows its new text once it is another row.
  itens->Edit();
  itens->FieldByName("QUANTIDADE").SetAsFloat(42);
  itens->Post();
  Do(ui::Pick("G", "row 10"));
  EXPECT_EQ(grid->CellText(249, 1), "42");
  EXPECT_EQ(grid->CellText(9, 1), "3");
}

TEST_F(DataGrid, TheDrawingHookPaintsAnotherRowWithThatRowsRecord) {
  grid->OnDrawColumnCell = [&](TObject*, const TRect& rect, int col, TColumn* column,
                               TGridDrawState state) {
    if (column->FieldName() == "VALOR" && column->Field()->AsFloat() > 1000) {
      grid->Canvas().Brush().color = clRed;
      grid->DefaultDrawColumnCell(rect, col, column, state);
    }
  };
  TCellPaint far = grid->PaintCell(2, 2);
  EXPECT_EQ(far.brush, clRed);
  EXPECT_EQ(far.text, "2.000,00");
  TCellPaint plain = grid->PaintCell(1, 2);
  EXPECT_EQ(plain.brush, clWindow);
  EXPECT_EQ(plain.text, "999,00");
  EXPECT_EQ(grid->PaintCell(0, 0).brush, clHighlight);  // the selected cell
  EXPECT_EQ(itens->RecNo(), 1);
  EXPECT_EQ(scrolls, 0);
}

// The products as a pop-up memo column, its pop-up 140 pixels high.
TEST_F(DataGrid, APopupMemoCellShowsItsFirstLineAndItsPopupTheWholeText) {
  Exec("UPDATE NAVIR.ITEM SET PRODUTO = 'Alcatra' || CHR(10) || 'em peças' WHERE ID = 1");
  Exec("UPDATE NAVIR.ITEM SET PRODUTO = 'Picanha' || CHR(13) || CHR(10) WHERE ID = 3");
  itens->Close();
  itens->Open();
  TColumn& produto = grid->Columns()[0];
  produto.SetPopupMemo(true);
  produto.SetPopupHeight(140);
  // The current row's cell, the others' and the painted one: the first
  // line, " …" only when a later line has text.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alcatra …", "Fraldinha", "Picanha"}));
  EXPECT_EQ(grid->PaintCell(0, 0).text, "Alcatra …");
  EXPECT_EQ(grid->PaintCell(2, 0).text, "Picanha");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "5", "2"}));  // other columns whole

  // Only the memo's cell has a pop-up; it holds the whole text.
  grid->SetSelectedIndex(1);
  EXPECT_FALSE(grid->MemoPopup().has_value());
  Do(ui::Pick("G", "cell 1 Produto"));
  std::optional<TMemoPopup> memo = grid->MemoPopup();
  ASSERT_TRUE(memo.has_value());
  EXPECT_EQ(memo->Text(), "Alcatra\nem peças");
  EXPECT_EQ(memo->Height(), 140);
  EXPECT_FALSE(memo->ReadOnly());
  // Where the cell can be edited, the text entered is the field's.
  EXPECT_TRUE(memo->UserEnter("Alcatra\ninteira"));
  EXPECT_EQ(itens->FieldByName("PRODUTO").AsString(), "Alcatra\ninteira");
  itens->Cancel();

  // A read-only column: the pop-up shows the text and takes nothing, and
  // typing in the cell changes nothing either.
  produto.SetReadOnly(true);
  memo = grid->MemoPopup();
  ASSERT_TRUE(memo.has_value());
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->Text(), "Alcatra\nem peças");
  EXPECT_FALSE(memo->UserEnter("Outro"));
  Do(ui::Focus("G"));
  const int beeps = Application().BeepCount();
  Do(ui::Type("X"));
  EXPECT_GT(Application().BeepCount(), beeps);
  EXPECT_EQ(itens->State(), db::dsBrowse);
  EXPECT_EQ(itens->FieldByName("PRODUTO").AsString(), "Alcatra\nem peças");
  EXPECT_EQ(grid->CellText(0, 0), "Alcatra …");
  // Nor does an editable memo edit in its cell: only its pop-up does.
  produto.SetReadOnly(false);
  Do(ui::Type("X"));
  EXPECT_EQ(itens->State(), db::dsBrowse);
}

TEST_F(DataGrid, ControlGridShowsOneRecordPerRowOfPanels) {
  auto* cg = Create<TDBCtrlGrid>(*form, "DBCtrlGrid1");
  cg->SetParent(form);
  cg->SetRowCount(2);
  cg->SetDataSource(&source);
  auto* edit = Create<TDBEdit>(*form, "DBEdit1");
  edit->SetParent(cg->Panel());
  edit->SetDataSource(&source);
  edit->SetDataField("PRODUTO");
  EXPECT_EQ(cg->RecordCount(), 3);
  EXPECT_EQ(cg->PanelIndex(), 0);

  Do(ui::Pick("DBCtrlGrid1", "row 3"));  // the rows scroll to show it
  EXPECT_EQ(cg->PanelIndex(), 1);
  EXPECT_EQ(edit->Text(), "Picanha");
  EXPECT_EQ(cg->RowText(1, "PRODUTO"), "Fraldinha");
  cg->SetPanelIndex(0);
  EXPECT_EQ(edit->Text(), "Fraldinha");

  Do(ui::Focus("DBCtrlGrid1"));
  cg->SetAllowDelete(false);
  Do(ui::Key("Ctrl+Del"));
  EXPECT_EQ(cg->RecordCount(), 3);
  cg->SetAllowDelete(true);
  Do(ui::Key("Ctrl+Del"));
  EXPECT_EQ(cg->RecordCount(), 2);
}

}  // namespace
}  // namespace vcl
