// The grid pack's views over queries of the in-memory database: a banded
// view with footer sums, a group and a per-record style; a master view with
// a detail level; per-cell editability refusing an edit; header-click
// sorting; multi-select deletion; the new-item row; a lookup column; an
// editor's validation; hyperlink and pop-up memo columns; the new-item
// row's button and a script's picks; Enter going to the next cell; a record
// being inserted posted when it is left; and the localizer file loaded for
// language 1.
#include "vcl/cxgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db_test_support.h"
#include "rtl/utf8.h"
#include "vcl/cxeditors.h"
#include "vcl/cxlocalizer.h"
#include "vcl/errors.h"

namespace vcl {
namespace {

class InvoiceForm : public testing::TestBaseForm {
 public:
  InvoiceForm() {
    cxGrid1 = Create<TcxGrid>(*this, "cxGrid1");
    cxGrid1->SetParent(this);
    DTVInvoice = Create<TcxGridDBTableView>(*this, "DTVInvoice");
    DTVContainer = Create<TcxGridDBBandedTableView>(*this, "DTVContainer");
    TcxGridLevel& invoices = cxGrid1->Levels().Add();
    invoices.SetGridView(DTVInvoice);
    invoices.Add().SetGridView(DTVContainer);
    Repository = Create<TcxStyleRepository>(*this, "Main_StyleRepository");
    Cinza = Create<TcxStyle>(*Repository, "cxStyle1");
    Cinza->SetColor(RGB(207, 207, 207));
  }
  TcxGrid* cxGrid1;
  TcxGridDBTableView* DTVInvoice;
  TcxGridDBBandedTableView* DTVContainer;
  TcxStyleRepository* Repository;
  TcxStyle* Cinza;
};

class GridPack : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Exec("CREATE TABLE NAVIR.INVOICE (ID NUMBER PRIMARY KEY, NUMERO_INVOICE VARCHAR2(10))");
    Exec("INSERT INTO NAVIR.INVOICE VALUES (1, 'INV-1')");
    Exec("INSERT INTO NAVIR.INVOICE VALUES (2, 'INV-2')");
    Exec(
        "CREATE TABLE NAVIR.CONTAINER (ID NUMBER PRIMARY KEY, ID_INVOICE NUMBER, "
        "NUMERO VARCHAR2(11), SITUACAO CHAR(1), FRETE NUMBER)");
    const char* rows[] = {"1, 1, 'MSKU1', 'A', 1500.25", "2, 1, 'MSKU2', 'F', 300",
                          "3, 2, 'TGHU3', 'A', 2499.75", "4, 1, 'MSKU4', 'A', 0.5"};
    for (const char* row : rows)
      Exec(std::string("INSERT INTO NAVIR.CONTAINER VALUES (") + row + ")");
    invoices = &Query("SELECT * FROM NAVIR.INVOICE ORDER BY ID", "NAVIR.INVOICE");
    containers = &Query("SELECT * FROM NAVIR.CONTAINER ORDER BY ID", "NAVIR.CONTAINER");
    invoices->Open();
    containers->Open();
    ds_invoice.SetDataSet(invoices);
    ds_container.SetDataSet(containers);

    form = Create<InvoiceForm>(Application(), "F_Invoice");
    inv = form->DTVInvoice;
    inv->SetDataSource(&ds_invoice);
    inv->SetKeyFieldNames("ID");
    inv->CreateColumn("DTVInvoiceNUMERO")->SetFieldName("NUMERO_INVOICE");
    inv->Columns(0)->SetCaption("Invoice");

    cnt = form->DTVContainer;
    cnt->SetDataSource(&ds_container);
    cnt->SetKeyFieldNames("ID");
    cnt->AddBand("Container");
    cnt->AddBand("Valores");
    numero = AddColumn("NUMERO", "No. Container", 0);
    situacao = AddColumn("SITUACAO", "Situação", 0);
    frete = AddColumn("FRETE", "Frete", 1);
    frete->Properties().SetDisplayFormat(",0.000");
    form->Show();
  }
  TcxGridDBColumn* AddColumn(const char* field, const char* caption, int band) {
    TcxGridDBColumn* column = cnt->CreateColumn(std::string("DTVContainer") + field);
    column->SetFieldName(field);
    column->SetCaption(caption);
    column->SetBandIndex(band);
    return column;
  }
  // The view's rows as their texts: group rows by their text, data rows by
  // the first column's.
  static std::vector<std::string> Rows(TcxGridDBTableView* view) {
    std::vector<std::string> out;
    for (int i = 0; i < view->RecordCount(); ++i) {
      TcxCustomGridRecord* r = view->Records(i);
      out.push_back(r->IsData() ? r->DisplayTexts(0) : "[" + r->GroupText() + "]");
    }
    return out;
  }
  void DetailByInvoice() {
    cnt->SetMasterKeyFieldNames("ID");
    cnt->SetDetailKeyFieldNames("ID_INVOICE");
  }

  db::TQuery* invoices = nullptr;
  db::TQuery* containers = nullptr;
  db::TDataSource ds_invoice, ds_container;
  InvoiceForm* form = nullptr;
  TcxGridDBTableView* inv = nullptr;
  TcxGridDBBandedTableView* cnt = nullptr;
  TcxGridDBColumn *numero = nullptr, *situacao = nullptr, *frete = nullptr;
};

TEST_F(GridPack, BandedViewWithFooterSumsAGroupAndAPerRecordStyle) {
  EXPECT_EQ(cnt->BandCount(), 2);
  EXPECT_EQ(cnt->Bands(1).Caption(), "Valores");
  EXPECT_EQ(cnt->BandColumns(0), (std::vector<TcxGridDBColumn*>{numero, situacao}));
  cnt->FooterSummaryItems().push_back({frete, TcxSummaryKind::skSum, ",0.000"});
  cnt->FooterSummaryItems().push_back({numero, TcxSummaryKind::skCount, "Total:,0"});
  EXPECT_EQ(cnt->FooterSummaryTexts(0), "4.300,500");
  EXPECT_EQ(cnt->FooterSummaryTexts(1), "Total:4");
  EXPECT_EQ(cnt->FooterSummaryValues(0).AsDouble(), 4300.5);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "MSKU2", "TGHU3", "MSKU4"}));
  EXPECT_EQ(cnt->Records(0)->DisplayTexts(2), "1.500,250");

  // Records of invoiced containers show grey.
  cnt->OnGetContentStyle = [&](TcxGridDBTableView*, TcxCustomGridRecord* record, TcxGridDBColumn*,
                               TcxStyle*& style) {
    if (record->IsData() && record->Values(situacao->Index()).AsString() == "F") {
      style = form->Cinza;
    }
  };
  EXPECT_EQ(cnt->CellColor(cnt->Records(1), frete), RGB(207, 207, 207));
  EXPECT_EQ(cnt->CellColor(cnt->Records(0), frete), clWindow);

  cnt->DefaultGroupSummaryItems().push_back({frete, TcxSummaryKind::skSum, ",0.00"});
  situacao->SetGroupIndex(0);  // groups start collapsed
  EXPECT_EQ(Rows(cnt),
            (std::vector<std::string>{"[Situação : A (4.000,50)]", "[Situação : F (300,00)]"}));
  cnt->Records(1)->Expand(false);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"[Situação : A (4.000,50)]",
                                                 "[Situação : F (300,00)]", "MSKU2"}));
  EXPECT_EQ(cnt->CellColor(cnt->Records(2), numero), RGB(207, 207, 207));
  cnt->FullExpand();
  EXPECT_EQ(cnt->RecordCount(), 6);
  cnt->Records(0)->Collapse(false);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"[Situação : A (4.000,50)]",
                                                 "[Situação : F (300,00)]", "MSKU2"}));
  EXPECT_EQ(cnt->FooterSummaryTexts(1), "Total:4");  // the footer counts every record
  // A group's footer sums its own records, whatever its rows show; a data
  // row has none.
  cnt->GroupFooterSummaryItems().push_back({frete, TcxSummaryKind::skSum, ",0.000"});
  EXPECT_EQ(cnt->GroupFooterSummaryTexts(*cnt->Records(0), 0), "4.000,500");
  EXPECT_EQ(cnt->GroupFooterSummaryTexts(*cnt->Records(1), 0), "300,000");
  EXPECT_EQ(cnt->GroupFooterSummaryTexts(*cnt->Records(2), 0), "");
  EXPECT_THROW(cnt->GroupFooterSummaryTexts(*cnt->Records(0), 1), EListError);

  containers->Last();  // focusing a record in a collapsed group opens it
  EXPECT_EQ(cnt->FocusedRecord()->DisplayTexts(0), "MSKU4");
  EXPECT_TRUE(cnt->Records(0)->Expanded());
}

TEST_F(GridPack, ADeletedColumnTakesItsSummariesAndTheFocusAlongAndBestFitSizesTheRest) {
  cnt->FooterSummaryItems().push_back({frete, TcxSummaryKind::skSum, ",0.000"});
  cnt->FooterSummaryItems().push_back({numero, TcxSummaryKind::skCount, "Total:,0"});
  cnt->SetFocusedColumn(frete);
  cnt->DeleteColumn(frete);
  EXPECT_EQ(cnt->ColumnCount(), 2);
  EXPECT_EQ(cnt->GetColumnByFieldName("FRETE"), nullptr);
  ASSERT_EQ(cnt->FooterSummaryItems().size(), 1u);
  EXPECT_EQ(cnt->FooterSummaryTexts(0), "Total:4");
  EXPECT_EQ(cnt->FocusedColumn(), nullptr);
  // The widest text of a column decides its width: "No. Container" over
  // the five-letter numbers, "Situação" over the one-letter states.
  cnt->ApplyBestFit();
  EXPECT_GT(numero->Width(), situacao->Width());
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "MSKU2", "TGHU3", "MSKU4"}));
}

// Neighbouring records with the same value share its text only while the
// text depends on the value alone; best fit counts characters, not bytes.
TEST_F(GridPack, EqualNeighbouringValuesKeepTheirOwnTextsAndBestFitCountsCharacters) {
  TcxGridDBColumn* fatura = AddColumn("ID_INVOICE", "Fatura", 1);
  const auto texts = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < cnt->RecordCount(); ++i) out.push_back(cnt->Records(i)->DisplayTexts(3));
    return out;
  };
  const auto width = [](std::size_t chars) {
    return static_cast<int>(chars) * TcxGridDBTableView::kCharWidth +
           TcxGridDBTableView::kCellPadding;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"1", "1", "2", "1"}));
  cnt->ApplyBestFit();
  EXPECT_EQ(fatura->Width(), width(6));  // the caption is the widest

  // A handler reading another field of the record: the second container
  // has invoice 1 as the first, and a text of its own.
  containers->FieldByName("ID_INVOICE").OnGetText = [&](db::TField&, std::string& text, bool) {
    text += "·" + containers->FieldByName("NUMERO").AsString();
  };
  containers->Refresh();
  EXPECT_EQ(texts(), (std::vector<std::string>{"1·MSKU1", "1·MSKU2", "2·TGHU3", "1·MSKU4"}));
  cnt->ApplyBestFit();
  EXPECT_EQ(fatura->Width(), width(7));    // eight bytes, seven characters
  EXPECT_EQ(situacao->Width(), width(8));  // "Situação": ten bytes
}

// A view reads its rows again over the last ones: fewer or more records,
// longer texts where short ones were and the other way round, Null where a
// value was, all as a first reading gives them; a reading that fails leaves
// no row of the last one behind.
TEST_F(GridPack, RowsReadAgainOverTheLastOnesAreTheRecordsOfNow) {
  const auto cells = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < cnt->RecordCount(); ++i) {
      std::string row;
      for (int c = 0; c < cnt->ColumnCount(); ++c) row += cnt->Records(i)->DisplayTexts(c) + "|";
      out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(cells(), (std::vector<std::string>{"MSKU1|A|1.500,250|", "MSKU2|F|300,000|",
                                               "TGHU3|A|2.499,750|", "MSKU4|A|0,500|"}));
  Exec("DELETE FROM NAVIR.CONTAINER WHERE ID IN (1, 3)");
  Exec("UPDATE NAVIR.CONTAINER SET FRETE = NULL, NUMERO = 'CONTAINER-2' WHERE ID = 2");
  containers->Refresh();
  EXPECT_EQ(cells(), (std::vector<std::string>{"CONTAINER-2|F||", "MSKU4|A|0,500|"}));
  Exec("UPDATE NAVIR.CONTAINER SET NUMERO = 'C2' WHERE ID = 2");
  for (int id = 5; id <= 7; ++id) {
    Exec("INSERT INTO NAVIR.CONTAINER VALUES (" + std::to_string(id) + ", 1, 'CONTAINER-" +
         std::to_string(id) + "', NULL, " + std::to_string(id * 10) + ")");
  }
  containers->Refresh();
  EXPECT_EQ(cells(), (std::vector<std::string>{"C2|F||", "MSKU4|A|0,500|", "CONTAINER-5||50,000|",
                                               "CONTAINER-6||60,000|", "CONTAINER-7||70,000|"}));
  EXPECT_EQ(cnt->DataValue(0, frete->Index()).Type(), rtl::varNull);
  EXPECT_EQ(cnt->DataValue(2, frete->Index()).AsDouble(), 50);

  db::TField& numero_field = containers->FieldByName("NUMERO");
  numero_field.OnGetText = [&](db::TField& field, std::string& text, bool) {
    if (field.AsString() == "MSKU4") throw rtl::Exception("sem texto");
    text = "#" + text;
  };
  containers->Refresh();
  EXPECT_THROW(cnt->RecordCount(), rtl::Exception);
  numero_field.OnGetText = nullptr;
  Exec("DELETE FROM NAVIR.CONTAINER WHERE ID > 4");
  containers->Refresh();
  EXPECT_EQ(cells(), (std::vector<std::string>{"C2|F||", "MSKU4|A|0,500|"}));
}

TEST_F(GridPack, ReadingTheRowsLeavesTheDataSetOnItsRecordAndFocusesIt) {
  containers->Refresh();
  ASSERT_TRUE(containers->Locate("ID", db::Variant(3.0)));
  int scrolls = 0;
  containers->BeforeScroll = [&](db::TDataSet&) { ++scrolls; };
  containers->AfterScroll = [&](db::TDataSet&) { ++scrolls; };
  cnt->ApplyBestFit();
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "TGHU3");
  ASSERT_NE(cnt->FocusedRecord(), nullptr);
  EXPECT_EQ(cnt->FocusedRecord()->DisplayTexts(numero->Index()), "TGHU3");
  EXPECT_EQ(cnt->DataRecordCount(), 4);
  containers->BeforeScroll = nullptr;
  containers->AfterScroll = nullptr;
}

TEST_F(GridPack, AShownValueStaysUntilTheRecordIsReadAgain) {
  const int coluna = frete->Index();
  cnt->SetDataValue(1, coluna, rtl::Variant(1234.5));
  EXPECT_EQ(cnt->DataValue(1, coluna).AsDouble(), 1234.5);
  EXPECT_EQ(cnt->DataDisplayText(1, coluna), "1.234,500");
  EXPECT_EQ(cnt->DataValue(0, coluna).AsDouble(), 1500.25);
  ASSERT_TRUE(containers->Locate("ID", db::Variant(2.0)));
  EXPECT_EQ(containers->FieldByName("FRETE").AsFloat(), 300);
  EXPECT_THROW(cnt->SetDataValue(4, coluna, rtl::Variant(1.0)), EListError);
  containers->Close();
  containers->Open();
  EXPECT_EQ(cnt->DataValue(1, coluna).AsDouble(), 300);
}

// The view reads a record's cells where they are needed; the best fit
// measures the rows read (a value set on one) with the records not read, and
// a record gone from the dataset while its controls were off reads as Null.
TEST_F(GridPack, BestFitMeasuresTheRowsReadAndTheRecordsNotReadAlike) {
  const auto width = [](std::size_t chars) {
    return static_cast<int>(chars) * TcxGridDBTableView::kCharWidth +
           TcxGridDBTableView::kCellPadding;
  };
  cnt->ApplyBestFit();
  EXPECT_EQ(frete->Width(), width(9));    // "2.499,750"
  EXPECT_EQ(numero->Width(), width(13));  // "No. Container"
  cnt->SetDataValue(3, frete->Index(), rtl::Variant(12345678.5));
  cnt->ApplyBestFit();
  EXPECT_EQ(frete->Width(), width(14));  // "12.345.678,500", the row read
  EXPECT_EQ(cnt->DataDisplayText(2, frete->Index()), "2.499,750");
  EXPECT_EQ(cnt->DataDisplayText(0, numero->Index()), "MSKU1");

  // Sorted by a column, every record is read in the view's order.
  frete->SetSortOrder(TcxDataSortOrder::soDescending);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"TGHU3", "MSKU1", "MSKU2", "MSKU4"}));
  frete->SetSortOrder(TcxDataSortOrder::soNone);

  containers->Refresh();
  EXPECT_EQ(cnt->DataRecordCount(), 4);
  containers->DisableControls();
  ASSERT_TRUE(containers->Locate("ID", db::Variant(2.0)));
  containers->Delete();
  EXPECT_EQ(cnt->DataRecordCount(), 4);  // the view hears nothing yet
  EXPECT_EQ(cnt->DataValue(1, frete->Index()).Type(), rtl::varNull);
  EXPECT_EQ(cnt->DataDisplayText(2, numero->Index()), "TGHU3");
  containers->EnableControls();
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "TGHU3", "MSKU4"}));
}

TEST_F(GridPack, AMasterViewWithADetailLevel) {
  DetailByInvoice();
  EXPECT_EQ(cnt->MasterView(), inv);
  EXPECT_TRUE(inv->Records(0)->Expandable());
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "MSKU2", "MSKU4"}));

  std::vector<std::string> focus;
  inv->OnFocusedRecordChanged = [&](TcxGridDBTableView*, TcxCustomGridRecord*,
                                    TcxCustomGridRecord* now) {
    focus.push_back(now != nullptr ? now->DisplayTexts(0) : "(none)");
  };
  inv->UserCellClick(1, inv->Columns(0));
  EXPECT_EQ(focus, std::vector<std::string>{"INV-2"});
  EXPECT_EQ(invoices->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(Rows(cnt), std::vector<std::string>{"TGHU3"});
  EXPECT_EQ(cnt->FocusedRecord(), nullptr);  // the container query is on another invoice's row
  EXPECT_EQ(form->cxGrid1->FocusedView(), inv);

  cnt->UserCellClick(0, numero);
  EXPECT_EQ(form->cxGrid1->FocusedView(), cnt);
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "TGHU3");
  EXPECT_EQ(cnt->FooterSummaryItems().size(), 0u);

  invoices->First();  // the master's dataset moving moves the detail's rows
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "MSKU2", "MSKU4"}));
  EXPECT_EQ(focus, (std::vector<std::string>{"INV-2", "INV-1"}));
}

// Invoice, container, product: a master row reads as expanded only while it
// is focused (its detail lists that record's rows); Right and Left on the
// focused master row expand and collapse it, a click on its button toggles
// it, and a recursive expansion opens the levels below.
TEST_F(GridPack, MasterRowsExpandAndCollapseThroughThreeLevels) {
  DetailByInvoice();
  Exec(
      "CREATE TABLE NAVIR.PRODUTO (ID NUMBER PRIMARY KEY, ID_CONTAINER NUMBER, NOME VARCHAR2(10))");
  Exec("INSERT INTO NAVIR.PRODUTO VALUES (1, 1, 'Picanha')");
  Exec("INSERT INTO NAVIR.PRODUTO VALUES (2, 3, 'Alcatra')");
  db::TQuery& products = Query("SELECT * FROM NAVIR.PRODUTO ORDER BY ID", "NAVIR.PRODUTO");
  products.Open();
  db::TDataSource ds_product;
  ds_product.SetDataSet(&products);
  auto* prd = Create<TcxGridDBTableView>(*form, "DTVProduto");
  prd->SetDataSource(&ds_product);
  prd->CreateColumn("DTVProdutoNOME")->SetFieldName("NOME");
  prd->SetMasterKeyFieldNames("ID");
  prd->SetDetailKeyFieldNames("ID_CONTAINER");
  form->cxGrid1->Levels().Items(0).Items(0).Add().SetGridView(prd);

  EXPECT_TRUE(cnt->Records(0)->Expandable());
  EXPECT_FALSE(prd->Records(0)->Expandable());  // the last level has no detail
  EXPECT_FALSE(inv->Records(0)->Expanded());
  auto press = [this](Word key) { form->cxGrid1->KeyDown(key, TShiftState::None); };
  press(VK_RIGHT);
  EXPECT_TRUE(inv->Records(0)->Expanded());
  EXPECT_FALSE(inv->Records(1)->Expanded());
  EXPECT_FALSE(cnt->Records(0)->Expanded());

  // The second invoice: the first keeps its state while not focused.
  inv->UserToggleExpanded(1);
  EXPECT_EQ(invoices->FieldByName("ID").AsInteger(), 2);
  EXPECT_TRUE(inv->Records(1)->Expanded());
  EXPECT_FALSE(inv->Records(0)->Expanded());
  inv->UserToggleExpanded(1);  // a second click collapses it
  EXPECT_FALSE(inv->Records(1)->Expanded());
  inv->UserCellClick(0, inv->Columns(0));
  EXPECT_TRUE(inv->Records(0)->Expanded());

  // The container level: its focused row expands to its products.
  cnt->UserCellClick(0, numero);
  press(VK_RIGHT);
  EXPECT_TRUE(cnt->Records(0)->Expanded());
  EXPECT_EQ(prd->RecordCount(), 1);
  EXPECT_EQ(prd->Records(0)->DisplayTexts(0), "Picanha");
  press(VK_LEFT);
  EXPECT_FALSE(cnt->Records(0)->Expanded());
  EXPECT_TRUE(inv->Records(0)->Expanded());

  // With all its levels: the focused container of the invoice opens too.
  inv->UserCellClick(1, inv->Columns(0));
  inv->Records(1)->Expand(true);
  EXPECT_TRUE(inv->Records(1)->Expanded());
  cnt->UserCellClick(0, numero);
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "TGHU3");
  EXPECT_TRUE(cnt->Records(0)->Expanded());
}

TEST_F(GridPack, PerCellEditabilityRefusesAnEdit) {
  // The freight of an invoiced container cannot change.
  cnt->OnEditing = [&](TcxGridDBTableView* view, TcxGridDBColumn* item, bool& allow) {
    if (item == frete && view->FocusedRecord()->Values(situacao->Index()).AsString() == "F") {
      allow = false;
    }
  };
  frete->Properties().SetImmediatePost(true);
  cnt->SetFocusedRecordIndex(1);
  EXPECT_FALSE(cnt->UserEditValue(frete, "999"));
  EXPECT_EQ(containers->State(), db::dsBrowse);
  EXPECT_EQ(cnt->Records(1)->DisplayTexts(2), "300,000");

  cnt->SetFocusedRecordIndex(0);
  EXPECT_TRUE(cnt->UserEditValue(frete, "1000"));
  EXPECT_EQ(containers->State(), db::dsBrowse);  // posted at once
  EXPECT_EQ(cnt->Records(0)->DisplayTexts(2), "1.000,000");

  numero->SetEditing(false);
  EXPECT_FALSE(cnt->UserEditValue(numero, "X"));
  cnt->OptionsData().editing = false;
  EXPECT_FALSE(cnt->UserEditValue(situacao, "F"));
  containers->ApplyUpdates();
  EXPECT_EQ(Scalar("SELECT FRETE FROM NAVIR.CONTAINER WHERE ID = 1"), "1000");
}

TEST_F(GridPack, HeaderClicksTurnTheSortAndTheEventSeesTheNewOrder) {
  std::vector<std::string> clicks;
  cnt->OnColumnHeaderClick = [&](TcxGridDBTableView*, TcxGridDBColumn* column) {
    clicks.push_back(column->FieldName() +
                     (column->SortOrder() == TcxDataSortOrder::soAscending ? " ASC" : " DESC"));
  };
  cnt->UserHeaderClick(frete);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU4", "MSKU2", "MSKU1", "TGHU3"}));
  cnt->UserHeaderClick(frete);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"TGHU3", "MSKU1", "MSKU2", "MSKU4"}));
  cnt->UserHeaderClick(numero);
  EXPECT_EQ(frete->SortOrder(), TcxDataSortOrder::soNone);
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU1", "MSKU2", "MSKU4", "TGHU3"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"FRETE ASC", "FRETE DESC", "NUMERO ASC"}));
}

TEST_F(GridPack, MultiSelectDeletesTheSelectedRecordsAndTheNewItemRowAppends) {
  cnt->OptionsData().multi_select = true;
  cnt->UserCellClick(0, numero);
  cnt->UserCellClick(2, numero, TShiftState::Ctrl);
  EXPECT_EQ(cnt->SelectedRecordCount(), 2);
  EXPECT_TRUE(cnt->Records(2)->Selected());
  driver_.ExpectDialog(DialogKind::Confirmation, "Delete all selected records?").Answer(mrOk);
  cnt->DeleteSelection();
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU2", "MSKU4"}));

  EXPECT_FALSE(cnt->UserEditNewItemRow(numero, "NEW1"));  // not shown
  cnt->OptionsData().new_item_row = true;
  EXPECT_TRUE(cnt->UserEditNewItemRow(numero, "NEW1"));
  EXPECT_TRUE(cnt->UserEditNewItemRow(frete, "10"));
  EXPECT_EQ(containers->State(), db::dsInsert);
  containers->FieldByName("ID").SetAsInteger(9);
  containers->Post();
  EXPECT_EQ(Rows(cnt), (std::vector<std::string>{"MSKU2", "MSKU4", "NEW1"}));
}

TEST_F(GridPack, ALookupColumnShowsTheListTextAndStoresTheKey) {
  // The situation letters shown by their names; "X" names no row.
  db::TQuery& lista = Query(
      "SELECT 'A' CODIGO, 'Aberto' DESCRICAO FROM DUAL UNION ALL "
      "SELECT 'F', 'Fechado' FROM DUAL");
  db::TDataSource ds_lista;
  ds_lista.SetDataSet(&lista);
  TcxColumnProperties& p = situacao->Properties();
  p.SetKind(TcxEditKind::Lookup);
  p.SetListSource(&ds_lista);
  p.SetKeyFieldNames("CODIGO");
  p.SetListFieldNames("DESCRICAO;CODIGO");
  EXPECT_EQ(p.LookupItems(), std::vector<std::string>{});  // the list is closed
  EXPECT_EQ(cnt->Records(0)->DisplayTexts(situacao->Index()), "");
  lista.Open();
  EXPECT_EQ(p.LookupItems(), (std::vector<std::string>{"Aberto", "Fechado"}));
  auto situacoes = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < cnt->RecordCount(); ++i) {
      out.push_back(cnt->Records(i)->DisplayTexts(situacao->Index()));
    }
    return out;
  };
  EXPECT_EQ(situacoes(), (std::vector<std::string>{"Aberto", "Fechado", "Aberto", "Aberto"}));

  // The column's OnChange sees the key already in the field.
  std::string visto;
  p.OnChange = [&](TObject*) { visto = containers->FieldByName("SITUACAO").AsString(); };
  cnt->SetFocusedRecordIndex(0);
  EXPECT_TRUE(cnt->UserEditValue(situacao, "Fechado"));
  EXPECT_EQ(visto, "F");
  containers->Post();
  EXPECT_EQ(situacoes()[0], "Fechado");
  // A text no row shows is refused before the record is touched.
  EXPECT_THROW(cnt->UserEditValue(situacao, "F"), EUiError);
  EXPECT_EQ(containers->State(), db::dsBrowse);
  cnt->OptionsData().new_item_row = true;
  EXPECT_TRUE(cnt->UserEditNewItemRow(situacao, "Aberto"));
  EXPECT_EQ(containers->FieldByName("SITUACAO").AsString(), "A");
  containers->Cancel();
  // A key outside the list shows no text.
  Exec("UPDATE NAVIR.CONTAINER SET SITUACAO = 'X' WHERE ID = 4");
  containers->Close();
  containers->Open();
  EXPECT_EQ(situacoes()[3], "");
  // The list's changes reach the texts.
  lista.Close();
  EXPECT_EQ(situacoes()[0], "");
}

TEST_F(GridPack, AComboColumnTakesItsTextsAndAFixedListRefusesOthers) {
  TcxColumnProperties& p = situacao->Properties();
  p.SetKind(TcxEditKind::Combo);
  p.Items().Add("A");
  p.Items().Add("F");
  EXPECT_EQ(p.ComboItems(), (std::vector<std::string>{"A", "F"}));
  cnt->SetFocusedRecordIndex(0);
  // Free entry: any text goes into the field.
  EXPECT_TRUE(cnt->UserEditValue(situacao, "X"));
  EXPECT_EQ(containers->FieldByName("SITUACAO").AsString(), "X");
  containers->Cancel();
  p.SetDropDownListStyle(TcxDropDownListStyle::lsFixedList);
  EXPECT_THROW(cnt->UserEditValue(situacao, "X"), EUiError);
  EXPECT_EQ(containers->State(), db::dsBrowse);
  EXPECT_TRUE(cnt->UserEditValue(situacao, "F"));
  EXPECT_EQ(containers->FieldByName("SITUACAO").AsString(), "F");
  containers->Cancel();
  // Over a dataset: the list's texts, which follow the list.
  db::TQuery& lista = Query("SELECT 'A' CODIGO FROM DUAL UNION ALL SELECT 'C' FROM DUAL");
  db::TDataSource ds_lista;
  ds_lista.SetDataSet(&lista);
  p.SetListSource(&ds_lista);
  p.SetListFieldNames("CODIGO");
  EXPECT_EQ(p.ComboItems(), std::vector<std::string>{});
  lista.Open();
  EXPECT_EQ(p.ComboItems(), (std::vector<std::string>{"A", "C"}));
  EXPECT_THROW(cnt->UserEditValue(situacao, "F"), EUiError);
  p.SetDropDownListStyle(TcxDropDownListStyle::lsEditList);
  EXPECT_TRUE(cnt->UserEditValue(situacao, "F"));
  containers->Cancel();
}

TEST_F(GridPack, AButtonColumnClicksWhileItsButtonIsEnabledAndItsCellEditable) {
  std::vector<std::string> clicks;
  TcxColumnProperties& p = numero->Properties();
  p.OnButtonClick = [&](TObject* sender, int index) {
    EXPECT_EQ(sender, cnt);
    clicks.push_back(cnt->FocusedColumn()->FieldName() + " " + std::to_string(index) + " " +
                     containers->FieldByName("NUMERO").AsString());
  };
  // A text column has no button.
  EXPECT_FALSE(cnt->UserButtonClick(1, numero));
  p.SetKind(TcxEditKind::ButtonEdit);
  EXPECT_TRUE(p.ButtonEnabled());
  // The click focuses its row and cell first.
  cnt->SetFocusedColumn(situacao);
  EXPECT_TRUE(cnt->UserButtonClick(2, numero));
  EXPECT_EQ(cnt->FocusedRecordIndex(), 2);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], "NUMERO 0 " + cnt->Records(2)->DisplayTexts(0));
  // A disabled button, a column not editing and a view not editing refuse
  // it; each enabled again clicks.
  p.SetButtonEnabled(false);
  EXPECT_FALSE(cnt->UserButtonClick(0, numero));
  p.SetButtonEnabled(true);
  numero->SetEditing(false);
  EXPECT_FALSE(cnt->UserButtonClick(0, numero));
  numero->SetEditing(true);
  cnt->OptionsData().editing = false;
  EXPECT_FALSE(cnt->UserButtonClick(0, numero));
  cnt->OptionsData().editing = true;
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(cnt->UserButtonClick(0, numero));
  EXPECT_EQ(clicks.size(), 2u);
  // The button edits nothing by itself.
  EXPECT_EQ(containers->State(), db::dsBrowse);
}

TEST_F(GridPack, TheNewItemRowsButtonAppendsOnceAndAScriptSelectsDoubleClicksAndPressesIt) {
  std::vector<std::string> clicks;
  TcxColumnProperties& p = numero->Properties();
  p.SetKind(TcxEditKind::ButtonEdit);
  p.OnButtonClick = [&](TObject*, int) {
    clicks.push_back(std::string(containers->State() == db::dsInsert ? "new " : "") +
                     containers->FieldByName("NUMERO").AsString());
  };
  // Without a new-item row there is none to click.
  EXPECT_FALSE(cnt->UserNewItemRowButtonClick(numero));
  cnt->OptionsData().new_item_row = true;
  EXPECT_TRUE(cnt->UserNewItemRowButtonClick(numero));
  EXPECT_EQ(containers->State(), db::dsInsert);
  containers->FieldByName("NUMERO").SetAsString("NEW1");
  EXPECT_TRUE(cnt->UserNewItemRowButtonClick(numero));  // the same record
  EXPECT_EQ(clicks, (std::vector<std::string>{"new ", "new NEW1"}));
  containers->Cancel();
  cnt->OptionsData().inserting = false;
  EXPECT_FALSE(cnt->UserNewItemRowButtonClick(numero));
  cnt->OptionsData().inserting = true;
  // A script's selection, double click and new-item row button.
  cnt->OptionsData().multi_select = true;
  form->cxGrid1->UserPick("DTVContainer cell 2 Situação");
  form->cxGrid1->UserPick("DTVContainer select 4");
  EXPECT_EQ(cnt->SelectedRecordCount(), 2);
  form->cxGrid1->UserPick("DTVContainer button new NUMERO");
  EXPECT_EQ(clicks.back(), "new ");
  containers->Cancel();
  int doubles = 0;
  cnt->OnDblClick = [&](TObject*) { ++doubles; };
  form->cxGrid1->UserPick("DTVContainer dblclick 1 Frete");
  EXPECT_EQ(doubles, 1);
  for (const char* wrong :
       {"DTVContainer select 9", "DTVContainer dblclick 1 Nada", "DTVContainer button new Frete"}) {
    EXPECT_THROW(form->cxGrid1->UserPick(wrong), EUiError) << wrong;
  }
}

// A script reaches a detail level's rows, cells and buttons by the view's name.
TEST_F(GridPack, AScriptPicksTheRowsCellsAndButtonsOfAnyLevel) {
  DetailByInvoice();
  std::vector<std::string> clicks;
  numero->Properties().SetKind(TcxEditKind::ButtonEdit);
  numero->Properties().OnButtonClick = [&](TObject*, int) {
    clicks.push_back(containers->FieldByName("NUMERO").AsString());
  };
  TcxGrid& grid = *form->cxGrid1;
  grid.UserPick("DTVInvoice row 2");
  EXPECT_EQ(invoices->FieldByName("ID").AsInteger(), 2);
  grid.UserPick("DTVInvoice row 1");
  grid.UserPick("DTVInvoice expand 1");
  EXPECT_TRUE(inv->Records(0)->Expanded());
  // "focus" only moves into the view, rows or none.
  grid.UserPick("DTVInvoice focus");
  EXPECT_EQ(grid.FocusedView(), inv);
  grid.UserPick("DTVContainer focus");
  EXPECT_EQ(grid.FocusedView(), cnt);
  grid.UserPick("DTVContainer row 2");
  EXPECT_EQ(grid.FocusedView(), cnt);
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "MSKU2");
  grid.UserPick("DTVContainer cell 1 Situação");
  EXPECT_EQ(cnt->FocusedColumn(), situacao);
  grid.UserPick("DTVContainer button 3 NUMERO");
  EXPECT_EQ(clicks, std::vector<std::string>{"MSKU4"});
  grid.UserPick("DTVContainer edit Frete=12,5");
  EXPECT_EQ(containers->State(), db::dsEdit);
  EXPECT_DOUBLE_EQ(containers->FieldByName("FRETE").AsFloat(), 12.5);
  containers->Cancel();
  // What cannot be done says so.
  numero->Properties().SetButtonEnabled(false);
  for (const char* wrong :
       {"DTVProduto row 1", "DTVContainer row 9", "DTVContainer cell 1 Peso",
        "DTVContainer button 1 NUMERO", "DTVContainer sort 1", "DTVContainer focus 1"}) {
    EXPECT_THROW(grid.UserPick(wrong), EUiError) << wrong;
  }
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(GridPack, AHyperlinkColumnStartsItsLinkFromAClickOnACellWithText) {
  Exec("UPDATE NAVIR.CONTAINER SET NUMERO = NULL WHERE ID = 3");
  containers->Close();
  containers->Open();
  std::vector<std::string> starts;
  TcxColumnProperties& p = numero->Properties();
  p.OnStartClick = [&](TObject* sender) {
    EXPECT_EQ(sender, cnt);
    starts.push_back(containers->FieldByName("NUMERO").AsString());
  };
  // A text column starts nothing.
  cnt->UserCellClick(0, numero);
  cnt->UserCellClick(0, numero);
  EXPECT_TRUE(starts.empty());
  p.SetKind(TcxEditKind::HyperLink);
  // Without SingleClick the first click focuses the cell, the next starts.
  cnt->UserCellClick(1, numero);
  EXPECT_TRUE(starts.empty());
  cnt->UserCellClick(1, numero);
  EXPECT_EQ(starts, std::vector<std::string>{"MSKU2"});
  // The same row, another cell first: the click on the link only focuses.
  cnt->UserCellClick(1, situacao);
  cnt->UserCellClick(1, numero);
  EXPECT_EQ(starts.size(), 1u);
  // SingleClick: the first click starts, also where nothing can be edited;
  // an empty cell has no link; a click the cell handler took starts nothing.
  p.SetSingleClick(true);
  cnt->OptionsData().editing = false;
  numero->SetEditing(false);
  cnt->UserCellClick(0, numero);
  EXPECT_EQ(starts, (std::vector<std::string>{"MSKU2", "MSKU1"}));
  cnt->UserCellClick(2, numero);
  EXPECT_EQ(starts.size(), 2u);
  cnt->OnCellClick = [](TcxGridDBTableView*, TcxCustomGridRecord*, TcxGridDBColumn*, TShiftState,
                        bool& handled) { handled = true; };
  cnt->UserCellClick(3, numero);
  EXPECT_EQ(starts.size(), 2u);
  cnt->OnCellClick = nullptr;
  cnt->UserCellDblClick(3, numero);
  EXPECT_EQ(starts.back(), "MSKU4");
  EXPECT_EQ(containers->State(), db::dsBrowse);
}

TEST_F(GridPack, APopupMemoTakesItsMaximumLengthInCharactersAndIsReadOnlyWhereItsCellIs) {
  TcxColumnProperties& p = numero->Properties();
  p.SetKind(TcxEditKind::PopupMemo);
  p.SetMemoMaxLength(6);
  cnt->SetFocusedRecordIndex(1);
  // The pop-up of the focused record's cell: its whole text, the default
  // height; cut to six characters, not bytes, lines kept.
  std::optional<TMemoPopup> memo = cnt->MemoPopup(numero);
  ASSERT_TRUE(memo.has_value());
  EXPECT_EQ(memo->Text(), containers->FieldByName("NUMERO").AsString());
  EXPECT_EQ(memo->Height(), kMemoPopupHeight);
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_FALSE(cnt->MemoPopup(situacao).has_value());  // no memo
  EXPECT_TRUE(memo->UserEnter("ÇÃ\nÉÍÓÚ-cut"));
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "ÇÃ\nÉÍÓ");
  containers->Cancel();
  EXPECT_TRUE(cnt->CanEdit(numero));
  EXPECT_TRUE(cnt->UserEditValue(numero, "ÇÃ\nÉÍÓÚ-cut"));
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "ÇÃ\nÉÍÓ");
  containers->Post();
  // The validation sees the cut text; the new-item row cuts as well.
  std::string validated;
  p.OnValidate = [&](TObject*, TcxVariant& value, std::string&, bool&) {
    validated = value.ToText();
  };
  cnt->OptionsData().new_item_row = true;
  EXPECT_TRUE(cnt->UserEditNewItemRow(numero, "ABCDEFGH"));
  EXPECT_EQ(validated, "ABCDEF");
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "ABCDEF");
  containers->Cancel();
  // No limit: the whole text.
  p.SetMemoMaxLength(0);
  EXPECT_TRUE(cnt->UserEditValue(numero, "ABCDEFGHIJK"));
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "ABCDEFGHIJK");
  containers->Cancel();
  // Read-only: the pop-up shows the text and edits nothing.
  p.SetReadOnly(true);
  EXPECT_FALSE(cnt->CanEdit(numero));
  EXPECT_FALSE(cnt->UserEditValue(numero, "X"));
  memo = cnt->MemoPopup(numero);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_FALSE(memo->UserEnter("X"));
  EXPECT_EQ(containers->State(), db::dsBrowse);
  p.SetReadOnly(false);
  cnt->OnEditing = [](TcxGridDBTableView*, TcxGridDBColumn*, bool& allow) { allow = false; };
  EXPECT_FALSE(cnt->CanEdit(numero));
  EXPECT_FALSE(cnt->CanEdit(numero, true));
}

TEST_F(GridPack, ACheckBoxColumnTogglesOneAndZeroAndACustomDrawReportsItsColours) {
  // A column over the situation letters as a box ticked by "F".
  situacao->Properties().SetKind(TcxEditKind::CheckBox);
  situacao->Properties().SetValueChecked("F");
  situacao->Properties().SetValueUnchecked("A");
  EXPECT_TRUE(cnt->UserToggleCheck(0, situacao));
  EXPECT_TRUE(cnt->UserToggleCheck(1, situacao));
  EXPECT_EQ(containers->State(), db::dsBrowse);
  EXPECT_EQ(cnt->Records(0)->DisplayTexts(1), "F");
  EXPECT_EQ(cnt->Records(1)->DisplayTexts(1), "A");
  situacao->SetEditing(false);
  EXPECT_FALSE(cnt->UserToggleCheck(2, situacao));
  EXPECT_EQ(cnt->Records(2)->DisplayTexts(1), "A");

  // Without a handler: the window colours, the selection's on the focused row.
  cnt->SetFocusedRecordIndex(3);
  EXPECT_EQ(cnt->PaintCell(0, numero).brush, clWindow);
  EXPECT_EQ(cnt->PaintCell(3, numero).brush, clHighlight);
  cnt->OnCustomDrawCell = [&](TcxGridDBTableView*, TCanvas& canvas,
                              TcxGridTableDataCellViewInfo& info, bool&) {
    if (info.Selected) {
      canvas.Brush().color = RGB(10, 36, 106);
      canvas.Font().color = clWhite;
    } else {
      canvas.Font().color =
          info.GridRecord->Values(situacao->Index()).AsString() == "F" ? clRed : clBlack;
    }
    canvas.FillRect(info.Bounds);
  };
  const TCellPaint selected = cnt->PaintCell(3, numero);
  EXPECT_EQ(selected.brush, 6956042);
  EXPECT_EQ(selected.font, clWhite);
  EXPECT_EQ(selected.text, "MSKU4");  // the grid writes the text
  EXPECT_EQ(cnt->PaintCell(0, numero).font, clRed);
  EXPECT_EQ(cnt->PaintCell(2, numero).font, clBlack);
}

TEST_F(GridPack, AnEditorsValidationChangesOrRefusesTheEnteredValue) {
  situacao->Properties().SetKind(TcxEditKind::CheckBox);
  situacao->Properties().SetValueChecked("F");
  situacao->Properties().SetValueUnchecked("A");
  // Ticking row 2 is refused with the handler's text, unticking anything
  // is allowed, and typed numbers gain a digit.
  std::vector<std::string> seen;
  situacao->Properties().OnValidate = [&](TObject* sender, TcxVariant& value, std::string& text,
                                          bool& error) {
    EXPECT_EQ(sender, cnt);
    seen.push_back(value.ToText() + "@" + cnt->DataSet()->FieldByName("ID").AsString());
    if (value.ToText() == "F" && cnt->DataSet()->FieldByName("ID").AsInteger() == 3) {
      text = "não pode";
      error = true;
    }
  };
  EXPECT_TRUE(cnt->UserToggleCheck(0, situacao));
  try {
    cnt->UserToggleCheck(2, situacao);
    ADD_FAILURE() << "no error";
  } catch (const EcxEditValidationError& e) {
    EXPECT_EQ(std::string(e.what()), "não pode");
  }
  EXPECT_EQ(containers->State(), db::dsBrowse);
  EXPECT_EQ(cnt->Records(2)->DisplayTexts(1), "A");
  EXPECT_EQ(seen, (std::vector<std::string>{"F@1", "F@3"}));

  numero->Properties().OnValidate = [](TObject*, TcxVariant& value, std::string&, bool& error) {
    if (value.ToText().empty()) {
      error = true;
    } else {
      value = TcxVariant(value.ToText() + "9");
    }
  };
  cnt->SetFocusedRecordIndex(1);
  EXPECT_TRUE(cnt->UserEditValue(numero, "MSKU7"));
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "MSKU79");
  containers->Post();
  try {
    cnt->UserEditValue(numero, "");
    ADD_FAILURE() << "no error";
  } catch (const EcxEditValidationError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid input value");
  }
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "MSKU79");
}

// An upper-case column stores what is typed in upper case; a date column
// refuses a text that is no date and leaves the record as it was; a view
// whose groups are always expanded does not keep a collapse.
TEST_F(GridPack, UpperCaseAndDateColumnsAndGroupsAlwaysExpanded) {
  numero->Properties().SetCharCase(TEditCharCase::ecUpperCase);
  cnt->SetFocusedRecordIndex(0);
  EXPECT_TRUE(cnt->UserEditValue(numero, "abç1d23"));
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "ABÇ1D23");
  containers->Post();

  situacao->Properties().SetKind(TcxEditKind::DateEdit);
  for (const char* errado : {"31/02/2026", "2026-01-05", "x"}) {
    try {
      cnt->UserEditValue(situacao, errado);
      ADD_FAILURE() << errado;
    } catch (const EcxEditValidationError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(errado) + "' is not a valid date");
    }
    EXPECT_EQ(containers->State(), db::dsBrowse) << errado;
  }

  situacao->Properties().SetKind(TcxEditKind::Text);
  situacao->SetGroupIndex(0);
  cnt->OptionsData().groups_always_expanded = true;
  EXPECT_EQ(cnt->RecordCount(), 6);
  cnt->Records(0)->Collapse(false);
  cnt->FullCollapse();
  EXPECT_TRUE(cnt->Records(0)->Expanded());
  EXPECT_EQ(cnt->RecordCount(), 6);
}

// The best fit over records mostly Null, as an outer join gives them: a
// column all Null keeps its caption's width, a text late among Nulls
// widens its column (a later one of as many bytes as that width, or fewer,
// cannot), and a number repeated over Nulls and then a longer one are
// measured; the widths are those of the texts the rows then show.
TEST_F(GridPack, BestFitOverNullsRepeatsAndLateTexts) {
  Exec(
      "CREATE TABLE NAVIR.ESPARSO (ID NUMBER PRIMARY KEY, VAZIO VARCHAR2(20), "
      "RARO VARCHAR2(30), CODIGO NUMBER)");
  for (int id = 1; id <= 40; ++id) {
    std::string raro = "NULL";
    if (id == 5) raro = "'ÁÉÍÓÚáéíóú'";    // 10 characters, 20 bytes
    if (id == 20) raro = "'ABCDEFGHIJK'";  // 11
    if (id == 25) raro = "'ABCDEFGHIJ'";   // 10: no wider
    if (id == 30) raro = "'ÇÇÇÇÇÇ'";       // 6 characters, 12 bytes
    const std::string codigo = id == 40 ? "-123456" : (id % 3 == 0 ? "NULL" : "7");
    Exec("INSERT INTO NAVIR.ESPARSO VALUES (" + std::to_string(id) + ", NULL, " + raro + ", " +
         codigo + ")");
  }
  db::TQuery& esparso = Query("SELECT * FROM NAVIR.ESPARSO ORDER BY ID");
  esparso.Open();
  db::TDataSource source;
  source.SetDataSet(&esparso);
  inv->DeleteColumn(inv->Columns(0));
  inv->SetDataSource(&source);
  const char* names[][2] = {{"VAZIO", "Vazio"}, {"RARO", "Raro"}, {"CODIGO", "Cod"}};
  for (const auto& name : names) {
    TcxGridDBColumn* column = inv->CreateColumn(std::string("DTVInvoice") + name[0]);
    column->SetFieldName(name[0]);
    column->SetCaption(name[1]);
  }
  const auto width = [](std::size_t chars) {
    return static_cast<int>(chars) * TcxGridDBTableView::kCharWidth +
           TcxGridDBTableView::kCellPadding;
  };
  inv->ApplyBestFit();
  EXPECT_EQ(inv->Columns(0)->Width(), width(5));  // "Vazio"
  EXPECT_EQ(inv->Columns(1)->Width(), width(11));
  EXPECT_EQ(inv->Columns(2)->Width(), width(7));  // "-123456"
  // The texts shown, each column's widest.
  std::vector<std::size_t> widest = {5, 4, 3};
  ASSERT_EQ(inv->RecordCount(), 40);
  for (int i = 0; i < inv->RecordCount(); ++i) {
    for (int c = 0; c < 3; ++c) {
      widest[c] = std::max(widest[c], rtl::Utf8Length(inv->Records(i)->DisplayTexts(c)));
    }
  }
  EXPECT_EQ(widest, (std::vector<std::size_t>{5, 11, 7}));
  EXPECT_EQ(inv->Records(4)->DisplayTexts(1), "ÁÉÍÓÚáéíóú");
  EXPECT_EQ(inv->Records(3)->DisplayTexts(2), "7");
  EXPECT_EQ(inv->Records(2)->DisplayTexts(2), "");
  inv->SetDataSource(&ds_invoice);
}

TEST_F(GridPack, BestFitSizesTheVisibleColumnsToTheirTexts) {
  EXPECT_TRUE(cnt->OptionsView().group_by_box);
  EXPECT_FALSE(cnt->OptionsView().column_auto_width);
  situacao->SetVisible(false);
  cnt->ApplyBestFit();
  // "No. Container" (13 characters) is wider than any number; "1.500,250"
  // (9) than "Frete"; the hidden column keeps its width.
  EXPECT_EQ(numero->Width(),
            13 * TcxGridDBTableView::kCharWidth + TcxGridDBTableView::kCellPadding);
  EXPECT_EQ(frete->Width(), 9 * TcxGridDBTableView::kCharWidth + TcxGridDBTableView::kCellPadding);
  EXPECT_EQ(situacao->Width(), 64);
}

TEST_F(GridPack, EnterInTheGridIsTheGridsOwnKey) {
  auto* dialog = Create<TForm>(Application(), "F_Enter");
  auto* grid = Create<TcxGrid>(*dialog, "cxGrid1");
  grid->SetParent(dialog);
  auto* edit = Create<TEdit>(*dialog, "E");
  edit->SetParent(dialog);
  auto* ok = Create<TButton>(*dialog, "B_OK");
  ok->SetParent(dialog);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  dialog->Show();
  grid->SetFocus();
  dialog->PressKey(VK_RETURN);
  EXPECT_EQ(clicks, 0);
  edit->SetFocus();
  dialog->PressKey(VK_RETURN);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GridPack, WithGoToNextCellEnterWalksTheVisibleFocusableCells) {
  // Container columns: number, situation (not focusable), freight.
  situacao->SetFocusing(false);
  cnt->SetFocusedRecordIndex(0);
  cnt->SetFocusedColumn(numero);
  Word enter = VK_RETURN;
  cnt->KeyDown(enter, TShiftState::None);
  EXPECT_EQ(enter, VK_RETURN);  // off: the key is not the view's
  EXPECT_EQ(cnt->FocusedColumn(), numero);
  cnt->OptionsBehavior().go_to_next_cell_on_enter = true;
  auto passo = [&] {
    Word k = VK_RETURN;
    cnt->KeyDown(k, TShiftState::None);
    return std::to_string(cnt->FocusedRecordIndex()) + ":" + cnt->FocusedColumn()->FieldName();
  };
  EXPECT_EQ(passo(), "0:FRETE");
  EXPECT_EQ(passo(), "1:NUMERO");
  EXPECT_EQ(containers->FieldByName("ID").AsInteger(), 2);
  cnt->SetFocusedRecordIndex(3);
  cnt->SetFocusedColumn(frete);
  EXPECT_EQ(passo(), "3:FRETE");  // the last cell keeps the focus
}

TEST_F(GridPack, WithFocusCellOnTabTabAndShiftTabWalkTheCellsUpToTheEnds) {
  situacao->SetFocusing(false);
  cnt->SetFocusedRecordIndex(0);
  cnt->SetFocusedColumn(numero);
  auto passo = [&](TShiftState shift, bool tomada = true) {
    Word k = VK_TAB;
    cnt->KeyDown(k, shift);
    EXPECT_EQ(k == 0, tomada);
    return std::to_string(cnt->FocusedRecordIndex()) + ":" + cnt->FocusedColumn()->FieldName();
  };
  EXPECT_EQ(passo(TShiftState::None, false), "0:NUMERO");  // off: the form's
  cnt->OptionsBehavior().focus_cell_on_tab = true;
  EXPECT_EQ(passo(TShiftState::None), "0:FRETE");
  EXPECT_EQ(passo(TShiftState::None), "1:NUMERO");
  EXPECT_EQ(passo(TShiftState::Shift), "0:FRETE");
  EXPECT_EQ(passo(TShiftState::Shift), "0:NUMERO");
  // Before the first cell and after the last the form moves on.
  EXPECT_EQ(passo(TShiftState::Shift, false), "0:NUMERO");
  cnt->SetFocusedRecordIndex(3);
  cnt->SetFocusedColumn(frete);
  EXPECT_EQ(passo(TShiftState::None, false), "3:FRETE");
}

// A record appended through the dataset (a toolbar's "add") is no row of
// the view until it is posted: leaving it posts it, and a script reaches
// its cells by "focus <column>".
TEST_F(GridPack, LeavingARecordBeingInsertedPostsItAndAScriptFocusesItsCells) {
  situacao->SetFocusing(false);
  cnt->OptionsBehavior().focus_cell_on_tab = true;
  cnt->OptionsBehavior().go_to_next_cell_on_enter = true;
  int next_id = 10;
  // Appends a record, numbered when `numbered`, with the focus on `column`.
  auto append = [&](bool numbered, TcxGridDBColumn* column) {
    cnt->SetFocusedRecordIndex(1);
    containers->Append();
    if (numbered) {
      containers->FieldByName("ID").SetAsInteger(next_id);
      containers->FieldByName("NUMERO").SetAsString("NEW" + std::to_string(next_id++));
    }
    cnt->SetFocusedColumn(column);
  };
  struct Case {
    const char* what;
    Word key;
    TShiftState shift;
    bool numbered;
    TcxGridDBColumn* from;
    int rows;         // the view's rows afterwards
    const char* now;  // focused row (from 0) and column afterwards
    bool key_taken;
  };
  const Case cases[] = {
      {"Down posts; no row after", VK_DOWN, TShiftState::None, true, numero, 5, "4:NUMERO", true},
      {"Up posts, then the row above", VK_UP, TShiftState::None, true, numero, 6, "4:NUMERO", true},
      {"Down drops an unchanged one", VK_DOWN, TShiftState::None, false, numero, 6, "1:NUMERO",
       true},
      {"Enter past the last cell", VK_RETURN, TShiftState::None, true, frete, 7, "6:FRETE", true},
      {"Tab past the last cell: then the form's", VK_TAB, TShiftState::None, true, frete, 8,
       "7:FRETE", false},
      {"Shift+Tab before the first cell", VK_TAB, TShiftState::Shift, true, numero, 9, "7:FRETE",
       true},
      {"Tab within the row stays in it", VK_TAB, TShiftState::None, true, numero, 9, "-1:FRETE",
       true},
  };
  for (const Case& c : cases) {
    append(c.numbered, c.from);
    Word k = c.key;
    cnt->KeyDown(k, c.shift);
    EXPECT_EQ(k == 0, c.key_taken) << c.what;
    EXPECT_EQ(cnt->RecordCount(), c.rows) << c.what;
    EXPECT_EQ(std::to_string(cnt->FocusedRecordIndex()) + ":" + cnt->FocusedColumn()->FieldName(),
              c.now)
        << c.what;
  }
  EXPECT_EQ(containers->State(), db::dsInsert);  // the last case is still in its row
  containers->Post();
  EXPECT_EQ(containers->RecordCount(), 10);

  // A post refused keeps the record being inserted, with what was typed.
  containers->BeforePost = [](db::TDataSet&) { throw EUiError("recusado"); };
  append(true, numero);
  Word down = VK_DOWN;
  EXPECT_THROW(cnt->KeyDown(down, TShiftState::None), EUiError);
  EXPECT_EQ(containers->State(), db::dsInsert);
  EXPECT_EQ(containers->FieldByName("NUMERO").AsString(), "NEW16");
  containers->Cancel();
  containers->BeforePost = nullptr;

  // The script's "focus <column>": the record being inserted, or the
  // focused row's cell as a click on it; refused without a record, for an
  // unknown column and for one that takes no focus.
  TcxGrid& grid = *form->cxGrid1;
  append(false, numero);
  grid.UserPick("DTVContainer focus Frete");
  EXPECT_EQ(cnt->FocusedColumn(), frete);
  EXPECT_EQ(containers->State(), db::dsInsert);
  containers->Cancel();
  int clicks = 0;
  cnt->OnCellClick = [&](TcxGridDBTableView*, TcxCustomGridRecord*, TcxGridDBColumn*, TShiftState,
                         bool&) { ++clicks; };
  cnt->SetFocusedRecordIndex(2);
  grid.UserPick("DTVContainer focus NUMERO");
  EXPECT_EQ(cnt->FocusedColumn(), numero);
  EXPECT_EQ(cnt->FocusedRecordIndex(), 2);
  EXPECT_EQ(clicks, 1);
  for (const char* wrong : {"DTVContainer focus Situação", "DTVContainer focus Peso"}) {
    EXPECT_THROW(grid.UserPick(wrong), EUiError) << wrong;
  }
  Exec("DELETE FROM NAVIR.CONTAINER");
  containers->Close();
  containers->Open();
  EXPECT_THROW(grid.UserPick("DTVContainer focus Frete"), EUiError);
}

TEST_F(GridPack, TheLocalizerFileIsLoadedForLanguageOne) {
  namespace fs = std::filesystem;
  std::string path = (fs::temp_directory_path() / "ost_vcl_traducao.ini").string();
  std::ofstream(path) << "; translation of the grid pack\n"
                         "[English]\n"
                         "GridNoDataInfoText=<No data to display>\n"
                         "\n"
                         "[Português]\n"
                         "GridNoDataInfoText=<Sem dados para exibir>\n"
                         "GridDeletingFocusedConfirmationText=Excluir registro?\n";
  auto* localizer = Create<TcxLocalizer>(*form, "cxLocalizer");
  localizer->LoadFromFile(path);
  EXPECT_EQ(localizer->LanguageCount(), 2);
  EXPECT_EQ(localizer->LanguageNames(1), "Português");
  localizer->SetLanguageIndex(1);
  localizer->SetActive(true);
  containers->Close();
  EXPECT_EQ(cnt->RecordCount(), 0);
  EXPECT_EQ(cnt->NoDataInfoText(), "<Sem dados para exibir>");
  containers->Open();
  driver_.ExpectDialog(DialogKind::Confirmation, "Excluir registro?").Answer(mrCancel);
  cnt->DeleteSelection();
  EXPECT_EQ(cnt->RecordCount(), 4);
  // A text the file lacks stays built in.
  EXPECT_EQ(cxGetResourceString("GridDeletingSelectedConfirmationText"),
            "Delete all selected records?");
  localizer->SetActive(false);
  EXPECT_EQ(cnt->NoDataInfoText(), "<No data to display>");
  // The new-item row: the pack's text until the view sets its own.
  EXPECT_EQ(cnt->NewItemRowInfoText(), "Click here to add a new row");
  cnt->OptionsView().new_item_row_info_text = "Clique aqui para incluir um novo registro";
  EXPECT_EQ(cnt->NewItemRowInfoText(), "Clique aqui para incluir um novo registro");

  auto error_of = [&](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const rtl::Exception& e) {
      return e.ClassName() + std::string(": ") + e.Message();
    }
    return "no error";
  };
  EXPECT_EQ(error_of([&] { localizer->SetLanguageIndex(2); }),
            "EListError: List index out of bounds (2)");
  std::ofstream(path) << "GridNoDataInfoText=x\n";
  EXPECT_EQ(error_of([&] { localizer->LoadFromFile(path); }),
            "EConfigError: " + path + " (line 1): text outside a language");
  EXPECT_EQ(localizer->LanguageCount(), 2);  // a failed load changes nothing
  fs::remove(path);
  EXPECT_EQ(error_of([&] { localizer->LoadFromFile(path); }),
            "EFOpenError: Cannot open file \"" + path + "\"");
}

}  // namespace
}  // namespace vcl
