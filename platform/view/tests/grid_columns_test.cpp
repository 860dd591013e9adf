// The grids' columns on screen: each as wide as its column says, or wider
// to show its caption and values whole; numbers right-aligned in the
// column's display format; the last column growing with the window.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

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

}  // namespace
}  // namespace view::testing
