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
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <string>
#include <vector>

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

// A form's own vcl::MessageDlg (the invoices' "Deseja excluir registro?")
// speaks the forms' translator's language on screen: caption and buttons as
// the base forms translate them, the real mouse answering "Não".
TEST_F(OrderDetailViewTest, ThePlatformsDialogsSpeakTheFormsLanguage) {
  Vai(3401);
  const std::string invoices =
      Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 3401");
  std::string shown;
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        XPickTab(Person::Find<QTabWidget>(w, "PageControl1"), "Invoices");
        return true;
      })
      .Then([&](QWidget* w) {
        QWidget* exclui = Person::Find(w, "b_exclui");
        if (exclui == nullptr || !exclui->isVisible()) return false;
        Person::XClick(exclui, exclui->rect().center());
        return true;
      })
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

}  // namespace
}  // namespace orders::testing
