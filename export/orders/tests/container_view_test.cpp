// The invoices tab of the order detail on screen through the desktop view,
// as a person sees it on the demo database: order 3401's sea invoice opened
// shows its containers, the released container MSKU3401003 opened shows its
// products, three levels deep; the release buttons show their glyphs and
// the warehouse cells their search buttons.
#include <gtest/gtest.h>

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

TEST_F(ContainerViewTest, TheInvoicesTabShowsThreeLevelsAndTheReleaseGlyphs) {
  Vai(3401);
  std::vector<std::string> seen;
  bool glifos = false;
  std::string armazem;
  auto grid = [](QWidget* w) {
    return Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
  };
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        auto* abas = Person::Find<QTabWidget>(w, "PageControl1");
        for (int i = 0; i < abas->count(); ++i) {
          if (abas->tabText(i) == "Invoices") emit abas->tabBar()->tabBarClicked(i);
        }
        return true;
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(grid(w)));
        emit grid(w)->cellClicked(0, 0);  // the sea invoice's expand button
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(grid(w)));
        armazem += Armazem(grid(w)) + "/";
        emit grid(w)->cellClicked(3, 2);  // the warehouse container MSKU3401002
      })
      .Do([&](QWidget* w) {
        armazem += Armazem(grid(w));
        // The third container, MSKU3401003, released: its expand button.
        emit grid(w)->cellClicked(4, 1);
      })
      .Do([&](QWidget* w) {
        seen.push_back(Rows(grid(w)));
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

// The container dialog on screen: its products grid shows the band
// captions over their columns.
TEST_F(ContainerViewTest, TheContainerDialogShowsItsProductBands) {
  Vai(3401);
  std::string linhas;
  auto grid = [](QWidget* w) {
    return Person::Find<QWidget>(w, "cxGrid1")->findChild<QTableWidget*>();
  };
  auto aba = [](QWidget* w, const char* legenda) {
    auto* abas = Person::Find<QTabWidget>(w, "PageControl1");
    for (int i = 0; i < abas->count(); ++i) {
      if (abas->tabText(i) == legenda) emit abas->tabBar()->tabBarClicked(i);
    }
  };
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
        aba(w, "Invoices");
        return true;
      })
      .Do([&](QWidget* w) { emit grid(w)->cellClicked(0, 0); })
      .Do([&](QWidget* w) { emit grid(w)->cellClicked(4, 2); })  // MSKU3401003
      .Do([&](QWidget* w) { Person::Click(w, "b_modifica"); })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_OrdemVendaExportacaoDetalheContainer") return false;
        aba(w, "Produtos");
        return true;
      })
      .Do([&](QWidget* w) {
        QTableWidget* t = grid(w);
        for (int r = 0; r < t->rowCount() && r < 2; ++r) {
          for (int c = 0; c < t->columnCount(); ++c) {
            const QString texto = t->item(r, c) ? t->item(r, c)->text() : QString();
            if (!texto.isEmpty()) linhas += texto.toStdString() + "|";
          }
          linhas += ";";
        }
        Person::Shot(w, "container_dialog_bands");
        Person::Click(w, "B_Sair");
      })
      .Then(ClosesTheOrder());
  Faz(vcl::ui::Click("B_Altera"));
  // The band captions over the columns, then the first product row.
  EXPECT_EQ(linhas.substr(0, linhas.find(';') + 1),
            "Estufado|Venda|Venda (Descontos Transferência)|;");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
