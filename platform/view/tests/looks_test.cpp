// What a person sees and does with the real mouse and keyboard (X events
// through the X server): a grid's cells in the colours its model gives them
// (read from the screen's pixels), its new-item row's text, the search
// button in the cell being edited, also on the record being appended; a
// numeric edit's text at the right, also while edited; a read-only field
// that takes the focus on a click; Alt with a caption's letter; a grid's
// columns as wide as their captions and values on show (a detail level's
// bold captions, rows wheeled to), a long value elided with its tooltip, a
// column a person resized kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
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
#include "vcl/cxstyles.h"
#include "vcl/dbctrls.h"
#include "vcl/dbnumedit.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace view::testing {
namespace {

using vcl::Create;

class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
    vcl::Application().SetDriver(&driver_);
  }
  void TearDown() override { vcl::Application().SetDriver(nullptr); }
  PeopleDriver driver_;
};

// The colour on the screen at `at` of `widget`.
QColor ScreenPixel(QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  const QImage shot = widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
  return shot.pixelColor(0, 0);
}

// Items of an order: a code with a search button, a unit price read-only
// (grey) but on the rows the model lets a person change (light blue), and
// the new-item row.
class ItemsForm : public vcl::TForm {
 public:
  ItemsForm() {
    SetCaption("Itens");
    data.FieldDefs().Add("CODIGO", db::ftInteger, 0);
    data.FieldDefs().Add("UNITARIO", db::ftString, 12);
    data.CreateDataSet();
    for (auto [codigo, unitario] : {std::pair{1, "10,00"}, std::pair{2, "12,50"}}) {
      data.Append();
      data.FieldByName("CODIGO").SetAsInteger(codigo);
      data.FieldByName("UNITARIO").SetAsString(unitario);
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
    auto* grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    grid->SetParent(this);
    grid->SetAlign(vcl::TAlign::alClient);
    View = Create<vcl::TcxGridDBTableView>(*this, "DTVItem");
    View->SetDataSource(&source);
    Codigo = View->CreateColumn("Codigo");
    Codigo->SetFieldName("CODIGO");
    Codigo->Properties().SetKind(vcl::TcxEditKind::ButtonEdit);
    Codigo->Properties().OnButtonClick = [this](vcl::TObject*, int) {
      searched.push_back(data.State() == db::dsInsert ? "appended" : "browsing");
    };
    auto* unitario = View->CreateColumn("Unitario");
    unitario->SetFieldName("UNITARIO");
    unitario->SetCaption("Unitário");
    grey = Create<vcl::TcxStyle>(*this, "stReadOnly");
    grey->SetColor(vcl::RGB(207, 207, 207));
    blue = Create<vcl::TcxStyle>(*this, "stEditable");
    blue->SetColor(vcl::RGB(196, 196, 255));
    unitario->SetContentStyle(grey);
    View->OnGetContentStyle = [this, unitario](vcl::TcxGridDBTableView*,
                                               vcl::TcxCustomGridRecord* record,
                                               vcl::TcxGridDBColumn* item, vcl::TcxStyle*& style) {
      if (item == unitario && record != nullptr && record->IsData() &&
          record->Values(0).AsInteger() == 2)
        style = blue;
    };
    View->OptionsData().new_item_row = true;
    View->OptionsView().new_item_row_info_text = "Clique aqui para incluir um novo registro";
    grid->Levels().Add().SetGridView(View);
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TcxGridDBTableView* View;
  vcl::TcxGridDBColumn* Codigo;
  vcl::TcxStyle* grey;
  vcl::TcxStyle* blue;
  std::vector<std::string> searched;
};

TEST_F(LooksTest, AGridShowsItsStylesItsNewItemRowAndTheSearchButtonOfTheCellEdited) {
  ItemsForm* form = Create<ItemsForm>(vcl::Application(), "F_Itens");
  std::vector<std::string> seen;
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  auto cell = [&](QWidget* w, int row, int column) {
    return table(w)->visualItemRect(table(w)->item(row, column));
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* t = table(w);
        ASSERT_EQ(t->rowCount(), 3);
        seen.push_back(t->item(2, 0)->text().toStdString() + " over " +
                       std::to_string(t->columnSpan(2, 0)));
        // A click on the new-item row, under "Unitário".
        const QRect at = cell(w, 2, 0);
        Person::XClick(t->viewport(), QPoint(t->columnViewportPosition(1) + 10, at.center().y()));
      })
      .Then([&](QWidget* w) {
        QTableWidget* t = table(w);
        if (t->columnSpan(2, 0) != 1) return false;
        seen.push_back("open at " + std::to_string(t->currentColumn()));
        // The rows not selected show their cells' styles: the first row's
        // price in the read-only grey, the second's in the light blue.
        for (int row : {0, 1}) {
          const QRect price = cell(w, row, 1);
          const QColor c =
              ScreenPixel(t->viewport(), QPoint(price.right() - 3, price.bottom() - 2));
          seen.push_back(std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
                         std::to_string(c.blue()));
        }
        // The code of the new-item row: typed once the click made it the
        // current cell, then its search button.
        Person::XClick(t->viewport(), cell(w, 2, 0).center());
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* t = table(w);
        if (t->currentRow() != 2 || t->currentColumn() != 0) return false;
        Person::XType("3");
        Person::XKeys("Return");
        return true;
      })
      .Then([&](QWidget* w) {
        if (form->data.State() != db::dsInsert) return false;
        QTableWidget* t = table(w);
        // Only the cell being edited has its button.
        seen.push_back(std::to_string(t->currentRow()) + ":" + std::to_string(t->currentColumn()));
        const QRect code = cell(w, 2, 0);
        Person::XClick(t->viewport(), QPoint(code.right() - 4, code.center().y()));
        return true;
      })
      .Then([&](QWidget* w) {
        if (form->searched.empty()) return false;
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"Clique aqui para incluir um novo registro over 2",
                                            "open at 1", "207,207,207", "196,196,255", "2:0"}));
  EXPECT_EQ(form->searched, std::vector<std::string>{"appended"});
  form->Free();
}

// A record form: a numeric edit, a read-only field out of the tab order, a
// disabled one, a caption naming a field, two buttons with a mnemonic and
// keys of the form's own (Alt+Enter, F3, Ctrl+P).
class FieldsForm : public vcl::TForm {
 public:
  FieldsForm() {
    SetCaption("Campos");
    data.FieldDefs().Add("VALOR", db::ftFloat, 0);
    data.FieldDefs().Add("PORTO", db::ftString, 20);
    data.FieldDefs().Add("NOME", db::ftString, 20);
    data.CreateDataSet();
    data.Append();
    data.FieldByName("VALOR").SetAsFloat(1234.5);
    data.FieldByName("PORTO").SetAsString("Santos");
    data.Post();
    source.SetDataSet(&data);
    auto field = [this](const char* caption, const char* name, vcl::TWinControl* edit) {
      auto* label = Create<vcl::TLabel>(*this, std::string("L_") + name);
      label->SetParent(this);
      label->SetCaption(caption);
      label->SetFocusControl(edit);
      edit->SetParent(this);
    };
    Valor = Create<vcl::TDBNumEdit>(*this, "E_Valor");
    Valor->SetDataSource(&source);
    Valor->SetDataField("VALOR");
    field("Valor", "E_Valor", Valor);
    Porto = Create<vcl::TDBEdit>(*this, "E_Porto");
    Porto->SetDataSource(&source);
    Porto->SetDataField("PORTO");
    Porto->SetReadOnly(true);
    Porto->SetTabStop(false);
    field("Porto", "E_Porto", Porto);
    Nome = Create<vcl::TEdit>(*this, "E_Nome");
    field("&Nome", "E_Nome", Nome);
    Off = Create<vcl::TEdit>(*this, "E_Off");
    Off->SetEnabled(false);
    field("Desligado", "E_Off", Off);
    auto* grava = Create<vcl::TButton>(*this, "B_Grava");
    grava->SetParent(this);
    grava->SetCaption("&Grava");
    grava->OnClick = [this](vcl::TObject*) { ++saved; };
    auto* sair = Create<vcl::TButton>(*this, "B_Sair");
    sair->SetParent(this);
    sair->SetCaption("&Sair");
    sair->SetModalResult(vcl::mrCancel);
    SetKeyPreview(true);
    OnKeyDown = [this](vcl::TObject*, vcl::Word& key, vcl::TShiftState shift) {
      if (key == vcl::VK_RETURN && vcl::HasShift(shift, vcl::TShiftState::Alt)) ++alt_enter;
      if (key == vcl::VK_F3 || (key == 'P' && vcl::HasShift(shift, vcl::TShiftState::Ctrl)))
        form_keys.push_back(vcl::ShortCutToText(vcl::ShortCut(key, shift)));
    };
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TDBNumEdit* Valor;
  vcl::TDBEdit* Porto;
  vcl::TEdit* Nome;
  vcl::TEdit* Off;
  int saved = 0;
  int alt_enter = 0;
  std::vector<std::string> form_keys;  // F3 and Ctrl+P, as the form heard them
};

// Where the text of a line edit starts as painted: the first column from
// the left, inside its frame, with a pixel off its white (the text, or the
// selection over it).
int FirstInk(QLineEdit* line) {
  const QImage shot = line->grab().toImage();
  for (int x = 6; x < shot.width() - 6; ++x) {
    for (int y = 6; y < shot.height() - 6; ++y) {
      if (shot.pixelColor(x, y).lightness() < 160) return x;
    }
  }
  return -1;
}

TEST_F(LooksTest, FieldsLookAndTakeTheFocusAsOnAnyDesktopAndAltPressesTheMnemonic) {
  FieldsForm* form = Create<FieldsForm>(vcl::Application(), "F_Campos");
  std::vector<std::string> seen;
  auto line = [](QWidget* w, const char* name) { return Person::Find<QLineEdit>(w, name); };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        // The number stands at the right half of its box.
        QLineEdit* valor = line(w, "E_Valor");
        seen.push_back(FirstInk(valor) > valor->width() / 2 ? "right" : "left");
        // The disabled field looks disabled; the read-only one, read-only.
        QLineEdit* off = line(w, "E_Off");
        QLineEdit* porto = line(w, "E_Porto");
        seen.push_back(off->isEnabled() ? "enabled" : "disabled");
        seen.push_back(porto->palette().color(QPalette::Base) ==
                               QApplication::palette(porto).color(QPalette::Window)
                           ? "read-only look"
                           : "editable look");
        Person::XClick(valor, QPoint(valor->width() / 2, valor->height() / 2));
      })
      .Then([&](QWidget* w) {
        if (form->ActiveControl() != form->Valor) return false;
        // Edited, it stays at the right.
        QLineEdit* valor = line(w, "E_Valor");
        seen.push_back(FirstInk(valor) > valor->width() / 2 ? "right" : "left");
        QLineEdit* porto = line(w, "E_Porto");
        Person::XClick(porto, QPoint(porto->width() / 2, porto->height() / 2));
        return true;
      })
      .Then([&](QWidget*) {
        if (form->ActiveControl() != form->Porto) return false;
        seen.push_back("read-only focused");
        Person::XKeys("alt+n");
        return true;
      })
      .Then([&](QWidget*) {
        if (form->ActiveControl() != form->Nome) return false;
        seen.push_back("Nome focused");
        // The form's own keys still reach it.
        Person::XKeys("alt+Return");
        return true;
      })
      .Then([&](QWidget*) {
        if (form->alt_enter == 0) return false;
        Person::XKeys("F3 ctrl+p");
        return true;
      })
      .Then([&](QWidget*) {
        if (form->form_keys.size() < 2) return false;
        Person::XKeys("alt+g");
        return true;
      })
      .Then([&](QWidget* w) {
        if (form->saved == 0) return false;
        Person::Shot(w, "fields_look");
        // Alt+S presses "&Sair", which closes the form.
        Person::XKeysTaken("alt+s", Qt::Key_Alt);
        return true;
      });
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  EXPECT_EQ(seen, (std::vector<std::string>{"right", "disabled", "read-only look", "right",
                                            "read-only focused", "Nome focused"}));
  EXPECT_EQ(form->form_keys, (std::vector<std::string>{"F3", "Ctrl+P"}));
  EXPECT_EQ(form->saved, 1);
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

// With the real mouse: a person widens the orders' first column by its
// header's edge, opens the first order (its items' bold captions whole, the
// person's width kept), wheels down to the last order (its long client
// name, read only now, whole) and points at the long note (elided at a
// third of the screen, its whole text the tooltip).
TEST_F(LooksTest, AGridsColumnsWidenToCaptionsAndRowsAsTheyComeOnShowAndKeepAPersonsWidth) {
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
        seen.push_back(std::string("client ") + (Person::ReadsWhole(t, 59, 2) ? "whole" : "cut") +
                       " at first");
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
                       (Person::ReadsWhole(t, 1, 2) ? "whole" : "cut"));
        Person::X("mousemove --sync " + Person::At(t->viewport(), t->viewport()->rect().center()) +
                  " click --repeat 40 --delay 10 5");
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* t = table(w);
        QScrollBar* bar = t->verticalScrollBar();
        if (bar->value() < bar->maximum()) return false;
        seen.push_back(std::string("client ") + (Person::ReadsWhole(t, 62, 2) ? "whole" : "cut") +
                       " once scrolled to");
        seen.push_back(std::string("note ") + (Person::ReadsWhole(t, 4, 3) ? "whole" : "elided") +
                       " at " +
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
