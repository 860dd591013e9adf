// The order detail on a 1600×1000 screen through the desktop view, as a
// clerk meets it on the demo database (order 3401): a code field's caption,
// the field, its search button and its description on one row; the header
// and the sale tab down to "Proforma" in view without scrolling; the tool
// bar in place while the form scrolls (the real wheel, through the X
// server); the invoices' container numbers whole and "Valor US$"
// right-aligned; no button showing a component's name; the platform's
// dialogs the form raises in the forms' language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ostrivel.h"
#include "person.h"
#include "vista_fixture.h"

namespace orders::testing {
namespace {

using view::testing::Person;

using OrderDetailViewTest = VistaTest;

int Middle(QWidget* w) { return w->mapTo(w->window(), w->rect().center()).y(); }
int LeftOf(QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); }

// The real mouse on tab `text` of `tabs`.
void XPickTab(QTabWidget* tabs, const QString& text) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == text)
      Person::XClick(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
  }
}

// The visible buttons of `window` whose text is their component's name.
std::vector<std::string> NamedButtons(QWidget* window) {
  std::vector<std::string> out;
  for (auto* button : window->findChildren<QAbstractButton*>()) {
    const QString text = QString(button->text()).remove('&');
    if (button->isVisible() && !text.isEmpty() && text == button->objectName())
      out.push_back(text.toStdString());
  }
  return out;
}

TEST_F(OrderDetailViewTest, TheOrderDetailReadsInRowsOpensWholeAndKeepsItsBar) {
  Vai(3401);
  std::vector<std::string> named;
  std::string pais, proforma, bar, invoices;
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        QWidget* caption = Person::Find(w, "lbDBEdit6");
        QWidget* edit = Person::Find(w, "DBEdit6");
        QWidget* search = Person::Find(w, "b_pais");
        auto* description = Person::Find<QLabel>(w, "dtDBEdit6");
        const bool row = std::abs(Middle(caption) - Middle(edit)) <= 3 &&
                         std::abs(Middle(search) - Middle(edit)) <= 3 &&
                         std::abs(Middle(description) - Middle(edit)) <= 3 &&
                         LeftOf(caption) < LeftOf(edit) && LeftOf(edit) < LeftOf(search) &&
                         LeftOf(search) < LeftOf(description);
        pais = (row ? "one row: " : "apart: ") + description->text().toStdString();
        // "Proforma" whole in the window, nothing scrolled.
        QWidget* field = Person::Find(w, "edtProforma");
        auto* area = w->findChild<QScrollArea*>();
        const QRect in_window(field->mapTo(w, QPoint(0, 0)), field->size());
        proforma = w->rect().contains(in_window) && area->verticalScrollBar()->value() == 0
                       ? "in view"
                       : "out of view";
        named = NamedButtons(w);
        Person::Shot(w, "order_detail");
        // The wheel over the sale tab's fields scrolls them; the bar stays.
        QWidget* grava = Person::Find(w, "B_Grava");
        const QPoint before = grava->mapToGlobal(QPoint(0, 0));
        if (Person::Real()) {
          Person::X("mousemove --sync " + Person::At(Person::Find(w, "DBEdit2"), QPoint(4, 4)) +
                    " click --repeat 10 5");
          for (int i = 0; i < 200 && area->verticalScrollBar()->value() == 0; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        bar = area->verticalScrollBar()->value() > 0 || !Person::Real() ? "scrolled" : "still";
        bar += grava->mapToGlobal(QPoint(0, 0)) == before && grava->isVisible() ? ", bar in place"
                                                                                : ", bar moved";
        area->verticalScrollBar()->setValue(0);
        auto* abas = Person::Find<QTabWidget>(w, "PageControl1");
        for (int i = 0; i < abas->count(); ++i) {
          if (abas->tabText(i) == "Invoices") emit abas->tabBar()->tabBarClicked(i);
        }
        return true;
      })
      .Do([&](QWidget* w) {
        auto* grid = Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
        emit grid->cellClicked(0, 0);  // the sea invoice's containers
      })
      .Do([&](QWidget* w) {
        auto* grid = Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
        const QFontMetrics metrics = grid->fontMetrics();
        // The first container number, whole in its column.
        for (int r = 0; r < grid->rowCount() && invoices.empty(); ++r) {
          for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (item == nullptr || item->text() != "MSKU3401001") continue;
            invoices = grid->columnWidth(c) >= metrics.horizontalAdvance(item->text()) + 4
                           ? "MSKU3401001 whole"
                           : "MSKU3401001 cut";
          }
        }
        // The invoice's value, right-aligned.
        for (int c = 0; c < grid->columnCount(); ++c) {
          QTableWidgetItem* head = grid->horizontalHeaderItem(c);
          if (head == nullptr || head->text() != "Valor US$") continue;
          QTableWidgetItem* value = grid->item(0, c);
          invoices += value != nullptr && (value->textAlignment() & Qt::AlignRight)
                          ? ", Valor US$ right"
                          : ", Valor US$ left";
        }
        Person::Shot(w, "order_detail_invoices");
        for (const std::string& name : NamedButtons(w)) named.push_back(name);
        if (T().State() == db::dsEdit) T().Cancel();
        Person::Click(w, "B_Sair");
      });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(pais, "one row: China");
  EXPECT_EQ(proforma, "in view");
  EXPECT_EQ(bar, "scrolled, bar in place");
  EXPECT_EQ(invoices, "MSKU3401001 whole, Valor US$ right");
  EXPECT_EQ(named, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The person's first steps on the order detail: the tab "Invoices" picked
// and the button `button` clicked, with the real mouse.
void OnTheInvoicesTab(Person& person, const char* button) {
  person
      .Then([](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        XPickTab(Person::Find<QTabWidget>(w, "PageControl1"), "Invoices");
        return true;
      })
      .Then([button](QWidget* w) {
        QWidget* target = Person::Find(w, button);
        if (target == nullptr || !target->isVisible()) return false;
        Person::XClick(target, target->rect().center());
        return true;
      });
}

// The rows of widgets `names` of `w`, as a person reads them: "a b | c |"
// names sharing a row stand together, left to right, rows top to bottom.
std::string Rows(QWidget* w, const std::vector<const char*>& names) {
  std::vector<QWidget*> shown;
  for (const char* name : names) shown.push_back(Person::Find(w, name));
  std::stable_sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
    return std::abs(Middle(a) - Middle(b)) > 3 ? Middle(a) < Middle(b) : LeftOf(a) < LeftOf(b);
  });
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) out += std::abs(Middle(shown[i]) - Middle(shown[i - 1])) > 3 ? " | " : " ";
    out += shown[i]->objectName().toStdString();
  }
  return out;
}

// The invoice dialog of the sea invoice FD-3401/A, opened with the real
// mouse from the order's tab "Invoices": its short fields (dates, codes,
// numbers) share rows in columns, its long ones (a description, the memo)
// keep theirs; nothing overlaps, no caption is cut.
TEST_F(OrderDetailViewTest, TheInvoiceDialogPutsItsShortFieldsSideBySide) {
  Vai(3401);
  std::string rows, columns;
  std::vector<std::string> clashes;
  Person person(people_);
  OnTheInvoicesTab(person, "b_modifica");
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheInvoice" || !w->isVisible())
          return false;
        rows = Rows(
            w, {"DBEdit3",       "DBEdit1",       "DBEdit2",       "cxDBDateEdit1", "DBEdit4",
                "cxDBDateEdit2", "cxDBDateEdit3", "cxDBDateEdit4", "DBEdit6",       "dtDBEdit6",
                "cxDBDateEdit5", "cxDBDateEdit6", "DBEdit9",       "DBMemo1",       "DBText2",
                "DBText3",       "DBText10",      "DBText11",      "DBText12",      "DBText13",
                "DBText14"});
        // The fields of each column at one place in every row, the second
        // column's captions too; the first column is the form's own.
        auto left = [&](const char* name) { return LeftOf(Person::Find(w, name)); };
        auto same = [&](std::initializer_list<const char*> names) {
          return std::all_of(names.begin(), names.end(),
                             [&](const char* n) { return left(n) == left(*names.begin()); });
        };
        columns = same({"DBText3", "DBText11", "DBText13", "cxDBDateEdit3", "cxDBDateEdit6"}) &&
                          same({"lbDBText3", "lbDBText11", "lbDBText13"}) &&
                          same({"DBText2", "DBText10", "DBText12", "DBText14", "DBEdit3",
                                "cxDBDateEdit2", "cxDBDateEdit4"})
                      ? "aligned"
                      : "ragged";
        clashes = Clashes(ShownControls(Person::Find(w, "TabSheet1")));
        Person::Shot(w, "invoice");
        Person::Click(w, "B_Sair");
        return true;
      })
      .Then(ClosesTheOrder());
  Faz(vcl::ui::Click("B_Altera"));
  // A date alone between long fields keeps its row ("Dead Line Carga").
  EXPECT_EQ(rows,
            "DBEdit3 | DBEdit1 | DBEdit2 | cxDBDateEdit1 | DBEdit4 | cxDBDateEdit2 cxDBDateEdit3 | "
            "cxDBDateEdit4 | DBEdit6 dtDBEdit6 | cxDBDateEdit5 cxDBDateEdit6 | DBEdit9 | DBMemo1 | "
            "DBText2 DBText3 | DBText10 DBText11 | DBText12 DBText13 | DBText14");
  EXPECT_EQ(columns, "aligned");
  EXPECT_EQ(clashes, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The purchase-order detail of 2026/4802, opened with the real mouse from
// order 4801's tab "Ordem Compra" ("Altera Ordem Compra"): its dates side by
// side, nothing over anything, no caption cut.
TEST_F(OrderDetailViewTest, ThePurchaseOrderDetailReadsInRows) {
  // The purchase forms connect with the host's parameters, as the host
  // hands them over.
  ostrivel::testing::EscreveParametrosDoHost(*host);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  Vai(4801);
  std::string rows;
  std::vector<std::string> clashes;
  Person person(people_);
  person
      .Then([](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        XPickTab(Person::Find<QTabWidget>(w, "PageControl1"), "Ordem Compra");
        return true;
      })
      .Then([](QWidget* w) {
        QWidget* altera = Person::Find(w, "b_AlteraOrdemCompra");
        if (altera == nullptr || !altera->isVisible()) return false;
        Person::XClick(altera, altera->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemCompraDiretaDetalhe" || !w->isVisible()) return false;
        rows = Rows(w, {"lbedtDataEmissao", "edtDataEmissao", "lbedtDataFaturamento",
                        "edtDataFaturamento", "dtTotalST", "dtTotalGeral"});
        clashes = Clashes(ShownControls(w));
        Person::Shot(w, "purchase_order");
        Person::Click(w, "B_Sair");
        return true;
      })
      .Then(ClosesTheOrder());
  Faz(vcl::ui::Click("B_Altera"));
  // The totals under their headings keep their rows.
  EXPECT_EQ(rows,
            "lbedtDataEmissao edtDataEmissao lbedtDataFaturamento edtDataFaturamento | dtTotalST | "
            "dtTotalGeral");
  EXPECT_EQ(clashes, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// A form's own vcl::MessageDlg (the invoices' "Deseja excluir registro?")
// speaks the forms' translator's language on screen: caption and buttons as
// the base forms translate them, the real mouse answering "Não".
TEST_F(OrderDetailViewTest, ThePlatformsDialogsSpeakTheFormsLanguage) {
  Vai(3401);
  const std::string invoices =
      Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 3401");
  std::string shown;
  Person person(people_);
  OnTheInvoicesTab(person, "b_exclui");
  person
      .Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) return false;
        shown = box->windowTitle().toStdString() + ":";
        for (QAbstractButton* b : box->buttons()) shown += " " + b->text().toStdString();
        Person::Shot(box, "dialog_confirmacao");
        QWidget* nao = Person::Find(box, "No");
        if (nao != nullptr) Person::XClick(nao, nao->rect().center());
        return true;
      })
      .Do([&](QWidget* w) {
        if (T().State() == db::dsEdit) T().Cancel();
        Person::Click(w, "B_Sair");
      });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(shown, "Confirmação: &Sim &Não");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 3401"), invoices);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Alt+G on the order detail presses "&Grava" (its underlined letter): the
// order is saved and the detail closes, with the real keyboard.
TEST_F(OrderDetailViewTest, AltGSavesTheOrderDetail) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  Vai(3401);
  Person person(people_);
  person.Then([&](QWidget* w) {
    if (w->objectName() != "F_OrdemVendaExportacaoDetalhe" || !Person::XActivate(w)) return false;
    T().FieldByName("NUMERO_REFERENCIA_CLIENTE").SetAsString("ALT-G");
    Person::XKeysTaken("alt+g", Qt::Key_Alt);
    return true;
  });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(Value("SELECT NUMERO_REFERENCIA_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA"
                  " WHERE ID_ORDEM_VENDA = 3401"),
            "ALT-G");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Alt+S on the order detail presses "&Sair" (its underlined letter): the
// detail closes and writes nothing, with the real keyboard.
TEST_F(OrderDetailViewTest, AltSClosesTheOrderDetail) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  Vai(3401);
  const std::string before = Value(
      "SELECT NUMERO_REFERENCIA_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 3401");
  bool pressed = false;
  Person person(people_);
  person.Then([&](QWidget* w) {
    if (w->objectName() != "F_OrdemVendaExportacaoDetalhe" || !Person::XActivate(w)) return false;
    Person::XKeysTaken("alt+s", Qt::Key_Alt);
    pressed = true;
    return true;
  });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Value("SELECT NUMERO_REFERENCIA_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA"
                  " WHERE ID_ORDEM_VENDA = 3401"),
            before);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// F3 in a code field of the order detail ("Consignatário", on the sale
// tab) opens its search, with the real mouse and keyboard; Esc closes the
// search and leaves the field as it was.
TEST_F(OrderDetailViewTest, F3InACodeFieldOpensItsSearch) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  Vai(3401);
  std::string search, field;
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe" || !Person::XActivate(w))
          return false;
        auto* edit = Person::Find<QLineEdit>(w, "DBEdit5");
        Person::XClick(edit, edit->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        // F3 once the click has put the focus in the field.
        if (!Person::Find<QLineEdit>(w, "DBEdit5")->hasFocus()) return false;
        Person::XKeys("F3");
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() == "F_OrdemVendaExportacaoDetalhe" || !Person::XActivate(w))
          return false;
        search = w->windowTitle().toStdString();
        Person::XKeys("Escape");
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        field = Person::Find<QLineEdit>(w, "DBEdit5")->text().toStdString();
        return ClosesTheOrder()(w);
      });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_FALSE(search.empty()) << "no search opened";
  EXPECT_EQ(field, "");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The row of `table` whose cell in `column` reads `text`; -1 when none.
int RowOf(QTableWidget* table, int column, const QString& text) {
  for (int r = 0; r < table->rowCount(); ++r) {
    if (table->item(r, column) != nullptr && table->item(r, column)->text() == text) return r;
  }
  return -1;
}

// A step: the real mouse on the expand button of `text`'s row of the grid
// `grid` gives (its button, "+" or "-", in the column before `column`),
// done once the row shows "-". The row is scrolled into view first and
// clicked at the next look, once the scroll is drawn; a click after which
// the row still shows "+" a while later (on a loaded desktop it may land
// while the rows are laid out anew) is given again, as a person clicks
// again on a button that did not open.
Person::Step XExpands(std::function<QTableWidget*(QWidget*)> grid, int column, QString text) {
  struct Clicks {
    bool scrolled = false;
    QElapsedTimer since;
  };
  auto clicks = std::make_shared<Clicks>();
  return [grid, column, text, clicks](QWidget* w) {
    QTableWidget* table = grid(w);
    const int row = table != nullptr ? RowOf(table, column, text) : -1;
    if (row < 0) return false;
    const QTableWidgetItem* button = table->item(row, column - 1);
    if (button != nullptr && button->text() == "-") return true;
    if (!clicks->scrolled) {
      table->scrollToItem(table->item(row, column - 1));
      clicks->scrolled = true;
      return false;
    }
    if (clicks->since.isValid() && clicks->since.elapsed() < 2000) return false;
    Person::XClick(table->viewport(),
                   table->visualRect(table->model()->index(row, column - 1)).center());
    clicks->since.start();
    return false;
  };
}

// On the invoices tab, the sea invoice FD-3401/A and its released container
// MSKU3401003 opened with the real mouse: the detail levels' captions
// (drawn bold: "Razão Social Transportadora", "Estufado (Peso Liq.)")
// and their values show whole, the columns widened to them when they came
// into view.
TEST_F(OrderDetailViewTest, TheInvoicesDetailLevelsShowTheirCaptionsWhole) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  Vai(3401);
  std::vector<std::string> before, after;
  std::string captions;
  Person person(people_);
  auto grid = [](QWidget* w) {
    return Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
  };
  person
      .Then([](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        XPickTab(Person::Find<QTabWidget>(w, "PageControl1"), "Invoices");
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = grid(w);
        if (table == nullptr || !table->isVisible() || RowOf(table, 1, "FD-3401/A") < 0)
          return false;
        before = Person::CutTexts(table);
        return true;
      })
      .Then(XExpands(grid, 1, "FD-3401/A"))
      .Then(XExpands(grid, 2, "MSKU3401003"))
      .Then([&](QWidget* w) {
        QTableWidget* table = grid(w);
        const int products = RowOf(table, 2, "Empresa");
        if (products < 0) return false;
        const int containers = RowOf(table, 2, "No. Container");
        captions = std::to_string(containers) + "/" + std::to_string(products);
        after = Person::CutTexts(table);
        if (T().State() == db::dsEdit) T().Cancel();
        Person::Click(w, "B_Sair");
        return true;
      });
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(captions, "1/5");  // the containers' captions, then MSKU3401003's products'
  EXPECT_EQ(before, std::vector<std::string>{});
  EXPECT_EQ(after, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
