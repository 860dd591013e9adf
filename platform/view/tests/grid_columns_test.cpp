// The grids' columns on screen: each as wide as its column says, or wider
// to show its caption and values whole; numbers right-aligned in the
// column's display format; the last column growing with the window.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "person.h"
#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"
#include "vcl/forms.h"

namespace view::testing {
namespace {

using vcl::Create;

// An order's invoices: the container, its value (a number shown as
// ",0.00") and a note, the widths those of a grid left at its defaults.
class InvoiceGridForm : public vcl::TForm {
 public:
  InvoiceGridForm() {
    data.FieldDefs().Add("CONTAINER", db::ftString, 20);
    data.FieldDefs().Add("VALOR", db::ftFloat, 0);
    data.FieldDefs().Add("OBS", db::ftString, 40);
    data.CreateDataSet();
    for (auto [container, valor] : {std::pair{"MSKU3401001", 72500.0}, {"TGHU7700123", 1250.5}}) {
      data.Append();
      data.FieldByName("CONTAINER").SetAsString(container);
      data.FieldByName("VALOR").SetAsFloat(valor);
      data.FieldByName("OBS").SetAsString("ok");
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
    auto* grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    grid->SetParent(this);
    grid->SetAlign(vcl::TAlign::alClient);
    auto* view = Create<vcl::TcxGridDBTableView>(*this, "cxGridTV");
    view->SetDataSource(&source);
    auto column = [view](const char* name, const char* field, const char* caption) {
      vcl::TcxGridDBColumn* c = view->CreateColumn(name);
      c->SetFieldName(field);
      c->SetCaption(caption);
      return c;
    };
    column("Container", "CONTAINER", "Container");
    column("Valor", "VALOR", "Valor US$")->Properties().SetDisplayFormat(",0.00");
    column("Obs", "OBS", "Observação")->SetWidth(120);
    grid->Levels().Add().SetGridView(view);
  }
  db::TClientDataSet data;
  db::TDataSource source;
};

TEST(GridColumns, ColumnsFitTheirValuesNumbersStandRightInTheirFormatAndTheLastGrows) {
  InvoiceGridForm* form = Create<InvoiceGridForm>(vcl::Application(), "F_Invoices");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Show();
  auto* table = window.Window()->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 2);
  const QFontMetrics metrics = table->fontMetrics();
  // The container number and the header show whole.
  EXPECT_EQ(table->item(0, 0)->text(), "MSKU3401001");
  EXPECT_GE(table->columnWidth(0), metrics.horizontalAdvance("MSKU3401001") + 4);
  EXPECT_GE(table->columnWidth(1), metrics.horizontalAdvance("Valor US$") + 4);
  // The value in the column's format, right-aligned.
  EXPECT_EQ(table->item(0, 1)->text(), "72.500,00");
  EXPECT_EQ(table->item(1, 1)->text(), "1.250,50");
  EXPECT_TRUE(table->item(0, 1)->textAlignment() & Qt::AlignRight);
  EXPECT_FALSE(table->item(0, 0)->textAlignment() & Qt::AlignRight);
  EXPECT_GE(table->columnWidth(2), 120);
  // A wider window: the last column takes the room.
  const int last = table->columnWidth(2);
  window.Window()->resize(window.Window()->width() + 300, window.Window()->height());
  for (int i = 0; i < 50 && table->columnWidth(2) == last; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(table->columnWidth(2), last + 250);
  Person::Shot(window.Window(), "grid_columns");
  form->Free();
}

// Orders and their items: sixty orders, the last one's client a long name
// (past the first rows the columns are fitted to, out of view at first),
// the second one's note longer than a column may be; the items' captions
// longer than their values.
class OrdersForm : public vcl::TForm {
 public:
  OrdersForm() {
    orders.FieldDefs().Add("ID", db::ftInteger, 0);
    orders.FieldDefs().Add("CLIENTE", db::ftString, 60);
    orders.FieldDefs().Add("OBS", db::ftString, 200);
    orders.CreateDataSet();
    for (int id = 1; id <= 60; ++id) {
      orders.Append();
      orders.FieldByName("ID").SetAsInteger(id);
      orders.FieldByName("CLIENTE").SetAsString(id == 60 ? kLongClient : "Beta");
      orders.FieldByName("OBS").SetAsString(id == 2 ? kLongNote : "ok");
      orders.Post();
    }
    orders.First();
    items.FieldDefs().Add("ID_PEDIDO", db::ftInteger, 0);
    items.FieldDefs().Add("ITEM", db::ftString, 10);
    items.CreateDataSet();
    for (int id : {1, 1}) {
      items.Append();
      items.FieldByName("ID_PEDIDO").SetAsInteger(id);
      items.FieldByName("ITEM").SetAsString("a1");
      items.Post();
    }
    items.First();
    order_source.SetDataSet(&orders);
    item_source.SetDataSet(&items);
    auto* grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    grid->SetParent(this);
    grid->SetAlign(vcl::TAlign::alClient);
    auto* view = Create<vcl::TcxGridDBTableView>(*this, "TVPedido");
    view->SetDataSource(&order_source);
    for (auto [field, caption] :
         {std::pair{"ID", "Pedido"}, {"CLIENTE", "Cliente"}, {"OBS", "Obs"}}) {
      vcl::TcxGridDBColumn* c = view->CreateColumn();
      c->SetFieldName(field);
      c->SetCaption(caption);
    }
    auto* detail = Create<vcl::TcxGridDBTableView>(*this, "TVItem");
    detail->SetDataSource(&item_source);
    for (auto [field, caption] :
         {std::pair{"ID_PEDIDO", "Pedido do Item"}, {"ITEM", "Código do Item Exportado"}}) {
      vcl::TcxGridDBColumn* c = detail->CreateColumn();
      c->SetFieldName(field);
      c->SetCaption(caption);
    }
    detail->SetMasterKeyFieldNames("ID");
    detail->SetDetailKeyFieldNames("ID_PEDIDO");
    vcl::TcxGridLevel& level = grid->Levels().Add();
    level.SetGridView(view);
    level.Add().SetGridView(detail);
  }
  static constexpr const char* kLongClient = "Frigorífico Exportador do Extremo Sul Ltda";
  static constexpr const char* kLongNote =
      "Entregar no armazém do porto de Paranaguá antes do corte de carga, com a nota fiscal "
      "de remessa e o certificado sanitário internacional assinados";
  db::TClientDataSet orders, items;
  db::TDataSource order_source, item_source;
};

class GridColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
    vcl::Application().SetDriver(&driver_);
  }
  void TearDown() override { vcl::Application().SetDriver(nullptr); }
  PeopleDriver driver_;
};

// Whether the cell (row, column) of `table` shows its text whole, in the
// font it is drawn in, inside the item view's margins.
bool Whole(QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  if (item == nullptr) return false;
  const QVariant own = item->data(Qt::FontRole);
  const QFont font = own.isValid() ? own.value<QFont>().resolve(table->font()) : table->font();
  const int margins =
      2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
  return QFontMetrics(font).horizontalAdvance(item->text()) <= table->columnWidth(column) - margins;
}

// With the real mouse: a person widens the orders' first column by its
// header's edge, opens the first order (its items' bold captions whole, the
// person's width kept), wheels down to the last order (its long client
// name, read only now, whole) and points at the long note (elided at a
// third of the screen, its whole text the tooltip).
TEST_F(GridColumnsTest, ColumnsWidenToCaptionsAndRowsAsTheyComeOnShowAndKeepAPersonsWidth) {
  auto* form = Create<OrdersForm>(vcl::Application(), "F_Pedidos");
  std::vector<std::string> seen;
  int at_first = 0, widened = 0, kept = 0;
  QString tip;
  Person person(driver_);
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  person
      .Then([&](QWidget* w) {
        if (!Person::XActivate(w)) return false;
        QTableWidget* t = table(w);
        QHeaderView* header = t->horizontalHeader();
        // Column 0 holds the expand buttons; 1 the order, 2 the client, 3 the note.
        seen.push_back(std::string("client ") + (Whole(t, 59, 2) ? "whole" : "cut") + " at first");
        at_first = t->columnWidth(1);
        const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        const int y = header->height() / 2;
        Person::XDrag(header->viewport(), QPoint(edge, y), QPoint(edge + 60, y));
        return true;
      })
      .Then([&](QWidget* w) {
        // Once the drag has come through the X server.
        QTableWidget* t = table(w);
        if (t->columnWidth(1) == at_first) return false;
        widened = t->columnWidth(1);
        Person::XClick(t->viewport(), t->visualRect(t->model()->index(0, 0)).center());
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* t = table(w);
        if (t->rowCount() < 63) return false;  // the items' captions and two items
        kept = t->columnWidth(1);
        // The items' captions, one cell in: the person's column keeps its
        // width, the other widens to its bold caption.
        seen.push_back(t->item(1, 2)->text().toStdString() +
                       (t->item(1, 2)->font().bold() ? " bold " : " plain ") +
                       (Whole(t, 1, 2) ? "whole" : "cut"));
        Person::X("mousemove --sync " + Person::At(t->viewport(), t->viewport()->rect().center()) +
                  " click --repeat 40 --delay 10 5");
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* t = table(w);
        QScrollBar* bar = t->verticalScrollBar();
        if (bar->value() < bar->maximum()) return false;
        seen.push_back(std::string("client ") + (Whole(t, 62, 2) ? "whole" : "cut") +
                       " once scrolled to");
        seen.push_back(std::string("note ") + (Whole(t, 4, 3) ? "whole" : "elided") + " at " +
                       (t->columnWidth(3) == t->screen()->availableSize().width() / 3
                            ? "a third of the screen"
                            : std::to_string(t->columnWidth(3))));
        bar->setValue(0);
        const QRect note = t->visualRect(t->model()->index(4, 3));
        Person::X("mousemove --sync " + Person::At(t->viewport(), note.center()));
        return true;
      })
      .Then([&](QWidget* w) {
        if (!QToolTip::isVisible()) return false;
        tip = QToolTip::text();
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "client cut at first", "Código do Item Exportado bold whole",
                      "client whole once scrolled to", "note elided at a third of the screen"}));
  EXPECT_GE(widened, at_first + 50);  // the person dragged its edge 60 px on
  EXPECT_EQ(kept, widened);
  EXPECT_EQ(tip.toStdString(), OrdersForm::kLongNote);
  form->Free();
}

}  // namespace
}  // namespace view::testing
