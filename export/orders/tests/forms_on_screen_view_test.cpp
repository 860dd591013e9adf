// Every form the host opens, on screen through the desktop view, on the
// screen the test runs on (1600x1000, and 1280x800 in a second run): each
// window's frame stands inside the screen's room, and no caption of a
// button or of a grid's column is cut, on every tab sheet.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "Ostrivel.h"
#include "formularios_host.h"
#include "ordem_fixture.h"
#include "person.h"
#include "rtl/exceptions.h"
#include "view/view.h"

namespace orders::testing {
namespace {

std::string Name(const QWidget* widget) {
  std::string out = widget->objectName().toStdString();
  for (const QWidget* w = widget->parentWidget(); out.empty() && w != nullptr;
       w = w->parentWidget())
    out = w->objectName().toStdString();
  return out;
}

// What is wrong with `form` on screen, one line each, its tab sheets each
// picked in turn.
std::vector<std::string> Faults(vcl::TCustomForm& form) {
  view::FormWindow window(form, [](vcl::UiAction) {});
  window.Show();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const std::string& name = form.Components(i)->Name();
    if (!name.empty()) window.WidgetNamed(name);
  }
  window.Sync();
  QWidget* w = window.Window();
  view::testing::Person::Settle(w, false);
  const std::string at = form.ClassName() + std::string(": ");
  std::vector<std::string> out;
  const QRect room = w->screen()->availableGeometry();
  if (!room.contains(w->frameGeometry())) {
    const QRect f = w->frameGeometry();
    out.push_back(at + "the window at " + std::to_string(f.x()) + "," + std::to_string(f.y()) +
                  " " + std::to_string(f.width()) + "x" + std::to_string(f.height()));
  }
  auto look = [&] {
    for (auto* table : w->findChildren<QTableWidget*>()) {
      if (!table->isVisible()) continue;
      const QHeaderView* header = table->horizontalHeader();
      for (int c = 0; header->isVisible() && c < table->columnCount(); ++c) {
        const QTableWidgetItem* head = table->horizontalHeaderItem(c);
        if (head == nullptr || header->isSectionHidden(c) || c == table->columnCount() - 1)
          continue;
        if (QFontMetrics(header->font()).horizontalAdvance(head->text()) > header->sectionSize(c))
          out.push_back(at + Name(table) + "'s column " + head->text().toStdString() + " cut");
      }
    }
    for (auto* button : w->findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      if (button->width() < button->minimumSizeHint().width())
        out.push_back(at + "the button " + button->text().toStdString() + " cut");
    }
  };
  look();
  for (auto* tabs : w->findChildren<QTabWidget*>()) {
    for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i) {
      if (i == tabs->currentIndex()) continue;
      const int was = tabs->currentIndex();
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      look();
      tabs->setCurrentIndex(was);
    }
  }
  w->hide();
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

using FormsOnScreenViewTest = OrdemTest;

TEST_F(FormsOnScreenViewTest, EveryFormStandsOnTheScreenWithItsCaptionsWhole) {
  const std::vector<FazFormulario> forms = FormulariosDoHost();
  ostrivel::testing::EscreveParametrosDoHost(*host);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  std::vector<std::string> faults;
  int seen = 0;
  Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    for (size_t i = 0; i < forms.size(); ++i) {
      try {
        vcl::TCustomForm* form = forms[i](d);
        ASSERT_NE(form, nullptr) << "form " << i;
        for (const std::string& fault : Faults(*form)) faults.push_back(fault);
        ++seen;
      } catch (const rtl::Exception& e) {
        ADD_FAILURE() << "form " << i << ": " << e.Message();
      }
    }
  });
  EXPECT_EQ(seen, static_cast<int>(forms.size()));
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
