// The invoices tab of the order detail on screen through the desktop view,
// as a person sees it on the demo database: order 3401's sea invoice opened
// shows its containers, the released container MSKU3401003 opened shows its
// products, three levels deep; the release buttons show their glyphs and
// the warehouse cells their search buttons; the container dialog's billing
// group comes under its header, the container item's totals under their
// headers.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <string>
#include <vector>

#include "person.h"
#include "vista_fixture.h"

namespace orders::testing {
namespace {

using view::testing::Person;

using ContainerViewTest = VistaTest;

int Middle(QWidget* w) { return w->mapTo(w->window(), w->rect().center()).y(); }

// A widget's rectangle in its window.
QRect InWindow(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// "header over value" when the header stands right above the value, in its
// column; else "header apart from value".
std::string Over(QWidget* w, const char* header, const char* value) {
  QWidget* h = Person::Find(w, header);
  QWidget* v = Person::Find(w, value);
  if (h == nullptr || v == nullptr) return std::string(header) + " missing";
  const QRect rh = InWindow(h), rv = InWindow(v);
  const bool over = rh.bottom() <= rv.top() && rv.top() - rh.bottom() < 12 &&
                    std::abs(rh.left() - rv.left()) <= 2;
  return std::string(header) + (over ? " over " : " apart from ") + value;
}

// The table's rows: each row's first cells "a|b|c" up to its fourth, the
// current row marked '*'.
std::string Rows(QTableWidget* table) {
  std::string out;
  for (int r = 0; r < table->rowCount(); ++r) {
    if (r == table->currentRow()) out += '*';
    for (int c = 0; c < 4 && c < table->columnCount(); ++c)
      out += (c ? "|" : "") + (table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
    out += ';';
  }
  return out;
}

// The search buttons of the first two containers' "Armazem" cells: '1'
// open, '0' closed, '-' none. The cells follow the focused container.
std::string Armazem(QTableWidget* t) {
  std::string out;
  for (int c = 0; c < t->columnCount(); ++c) {
    if (t->item(1, c) == nullptr || t->item(1, c)->text() != "Armazem") continue;
    for (int r : {2, 3}) {
      const QVariant b = t->item(r, c)->data(Qt::UserRole + 1);
      out += !b.isValid() ? '-' : b.toBool() ? '1' : '0';
    }
  }
  return out;
}

// The invoices grid of the order detail (or the products grid of the
// container dialog).
QTableWidget* Grid(QWidget* w) {
  return Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
}

// Tab `caption` of the form's PageControl1 picked.
void PickTab(QWidget* w, const char* caption) {
  auto* abas = Person::Find<QTabWidget>(w, "PageControl1");
  for (int i = 0; i < abas->count(); ++i) {
    if (abas->tabText(i) == caption) emit abas->tabBar()->tabBarClicked(i);
  }
}

// A person's step: a question answered "Não" while it waits for `step`.
Person::Step SaysNoOr(Person::Step step) {
  return [step](QWidget* w) {
    if (qobject_cast<QMessageBox*>(w) == nullptr) return step(w);
    Person::Click(w, "No");
    return false;
  };
}

// The person's first steps: on the order detail's tab "Invoices", the sea
// invoice opened, its container on grid row `row` changed ("Altera").
void OpensContainer(Person& person, int row) {
  person
      .Then([](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        PickTab(w, "Invoices");
        return true;
      })
      .Do([](QWidget* w) { emit Grid(w)->cellClicked(0, 0); })
      .Do([row](QWidget* w) { emit Grid(w)->cellClicked(row, 2); })
      .Do([](QWidget* w) { Person::Click(w, "b_modifica"); });
}

TEST_F(ContainerViewTest, TheInvoicesTabShowsThreeLevelsAndTheReleaseGlyphs) {
  Vai(3401);
  std::vector<std::string> seen;
  bool glifos = false;
  std::string armazem;
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        PickTab(w, "Invoices");
        return true;
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(Grid(w)));
        emit Grid(w)->cellClicked(0, 0);  // the sea invoice's expand button
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(Grid(w)));
        armazem += Armazem(Grid(w)) + "/";
        emit Grid(w)->cellClicked(3, 2);  // the warehouse container MSKU3401002
      })
      .Do([&](QWidget* w) {
        armazem += Armazem(Grid(w));
        // The third container, MSKU3401003, released: its expand button.
        emit Grid(w)->cellClicked(4, 1);
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(Grid(w)));
        Person::Shot(w, "order_invoices_three_levels");
        auto* expedicao = Person::Find<QToolButton>(w, "b_LiberarExpedicao");
        auto* faturamento = Person::Find<QToolButton>(w, "b_LiberarFaturamento");
        glifos = expedicao != nullptr && faturamento != nullptr && !expedicao->icon().isNull() &&
                 !faturamento->icon().isNull() &&
                 expedicao->toolButtonStyle() == Qt::ToolButtonIconOnly;
        if (T().State() == db::dsEdit) T().Cancel();
        Person::Click(w, "B_Sair");
      });
  Faz(vcl::ui::Click("B_Altera"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(glifos);
  // Closed while the local container is focused, open on the warehouse one.
  EXPECT_EQ(armazem, "00/11");
  // The two invoices; the sea one's seven containers under their captions;
  // the released container's products under theirs, one cell further in.
  EXPECT_EQ(seen[0], "*+|FD-3401/A||Marítimo;+|FD-3401/B||Aéreo;");
  EXPECT_EQ(seen[1],
            "*-|FD-3401/A||Marítimo;||No. Container|Data Estufagem;|+|MSKU3401001|;"
            "|+|MSKU3401002|;|+|MSKU3401003|;|+|MSKU3401004|;|+|MSKU3550001|;"
            "|+|MSKU3551001|;|+|MSKU3552001|;+|FD-3401/B||Aéreo;");
  EXPECT_EQ(seen[2],
            "-|FD-3401/A||Marítimo;||No. Container|Data Estufagem;|+|MSKU3401001|;"
            "|+|MSKU3401002|;*|-|MSKU3401003|;||Empresa|Produto;||1|1010;||2|1010;"
            "|+|MSKU3401004|;|+|MSKU3550001|;|+|MSKU3551001|;|+|MSKU3552001|;"
            "+|FD-3401/B||Aéreo;");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// "Item do Container", a new line of container MSKU3401001, opened with the
// real mouse ("Inclui Item" on the container dialog's tab "Produtos"): the
// quantity beside the unit price; each total's header over its own value
// ("Venda" over the sale total, "Venda (Descontos Transferência)" over the
// total after the transfer discounts); nothing over anything, no caption
// cut.
TEST_F(ContainerViewTest, TheContainerItemReadsInRows) {
  Vai(3401);
  std::string rows;
  std::vector<std::string> totals;
  std::vector<std::string> clashes;
  Person person(people_);
  OpensContainer(person, 2);  // MSKU3401001
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainer") return false;
        auto* abas = Person::Find<QTabWidget>(w, "PageControl1");
        for (int i = 0; i < abas->count(); ++i) {
          if (abas->tabText(i) == "Produtos")
            Person::XClick(abas->tabBar(), abas->tabBar()->tabRect(i).center());
        }
        return true;
      })
      .Then([&](QWidget* w) {
        QWidget* inclui = Person::Find(w, "b_adiciona");
        if (inclui == nullptr || !inclui->isVisible() || !inclui->isEnabled()) return false;
        Person::XClick(inclui, inclui->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainerProduto" || !w->isVisible())
          return false;
        std::vector<QWidget*> shown;
        for (const char* name : {"dbQtd", "lbdbVlrUnitarioVenda", "dbVlrUnitarioVenda"})
          shown.push_back(Person::Find(w, name));
        rows = std::abs(Middle(shown[0]) - Middle(shown[2])) <= 3 &&
                       std::abs(Middle(shown[1]) - Middle(shown[2])) <= 3
                   ? "one row"
                   : "apart";
        totals = {Over(w, "lbTotalVenda", "dtValorTotal"),
                  Over(w, "lbTotalVendaTransferencia", "dtValorTotalTransferencia")};
        clashes = Clashes(ShownControls(w));
        Person::Shot(w, "container_item");
        Person::Click(w, "B_Sair");
        return true;
      })
      // "Dados alterados. Deseja gravar o registro?" answered "Não": the
      // new line is not kept.
      .Then(SaysNoOr([](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainer") return false;
        Person::Click(w, "B_Sair");
        return true;
      }))
      .Then(SaysNoOr(ClosesTheOrder()));
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(rows, "one row");
  EXPECT_EQ(totals,
            (std::vector<std::string>{"lbTotalVenda over dtValorTotal",
                                      "lbTotalVendaTransferencia over dtValorTotalTransferencia"}));
  EXPECT_EQ(clashes, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The container dialog's header on screen: the group "Faturamento" comes
// after every other control of the header, below them.
TEST_F(ContainerViewTest, TheBillingGroupIsTheHeadersLastRow) {
  Vai(3401);
  std::vector<std::string> acima;
  bool visto = false;
  Person person(people_);
  OpensContainer(person, 3);  // MSKU3401002
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainer") return false;
        QWidget* grupo = Person::Find(w, "GroupBox1");
        QWidget* cabecalho = Person::Find(w, "Panel1");
        visto = grupo != nullptr && cabecalho != nullptr && grupo->isVisible();
        if (visto) {
          const int topo = InWindow(grupo).top();
          for (QWidget* c : ShownControls(cabecalho)) {
            if (grupo->isAncestorOf(c)) continue;
            if (InWindow(c).bottom() > topo) acima.push_back(c->objectName().toStdString());
          }
        }
        Person::Shot(w, "container_billing_group");
        if (D().Q_Container->State() != db::dsBrowse) D().Q_Container->Cancel();
        Person::Click(w, "B_Sair");
        return true;
      })
      .Then(ClosesTheOrder());
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_TRUE(visto);
  // Controls of the header reaching below the group's top.
  EXPECT_EQ(acima, std::vector<std::string>{});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The container dialog on screen: its products grid shows the band
// captions over their columns, and its totals in view under them.
TEST_F(ContainerViewTest, TheContainerDialogShowsItsProductBands) {
  Vai(3401);
  std::string linhas;
  bool totals = false;
  Person person(people_);
  OpensContainer(person, 4);  // MSKU3401003
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainer") return false;
        Person::Settle(w);
        PickTab(w, "Produtos");
        return true;
      })
      .Do([&](QWidget* w) {
        QTableWidget* t = Grid(w);
        // The band captions, over the column captions.
        QWidget* box = t->parentWidget();
        for (QLabel* band : box->findChild<QWidget*>("bands")->findChildren<QLabel*>("cell")) {
          if (band->text().isEmpty()) continue;  // columns under no band
          linhas += band->text().toStdString() + "|";
          if (band->mapToGlobal(QPoint(0, band->height())).y() >
              t->horizontalHeader()->mapToGlobal(QPoint(0, 0)).y())
            linhas += "(under the captions)";
        }
        linhas += ";";
        // The footer's totals in view, under the rows.
        QWidget* footer = box->findChild<QWidget*>("footer");
        totals = footer->isVisible() && footer->visibleRegion() == QRegion(footer->rect());
        Person::Shot(w, "container_dialog_bands");
        Person::Click(w, "B_Sair");
      })
      .Then(ClosesTheOrder());
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(linhas, "Estufado|Venda|Venda (Descontos Transferência)|;");
  EXPECT_TRUE(totals);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
