// Every form the host opens, on screen through the desktop view, on the
// screen the test runs on (1600x1000, and 1280x800 in a second run): each
// window's frame stands inside the screen's room, a bar of buttons beside a
// grid takes no more room than its buttons, and no caption of a button, of
// a grid's column or of a field is cut or covered, no text of a grid's rows
// on show is cut (but past the widest a column is fitted to), and no grid's
// scroll bar is out of view, on every tab sheet. (The grids' master rows
// are not opened: a detail level's rows are looked at where a form shows
// them open.)
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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

// Whether `widget` lies inside the part of its form's scroll area in view
// (a widget under the fold is hidden by the view's edge, not covered).
bool InViewOfItsForm(QWidget* widget) {
  for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(p);
    if (area == nullptr || !area->widget()->isAncestorOf(widget)) continue;
    const QRect in_view(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    if (!area->viewport()->rect().contains(in_view)) return false;
  }
  return true;
}

// The part of `widget` (in its own coordinates) that its parents up to its
// window leave in view.
QRect Unclipped(const QWidget* widget) {
  QRect rect = widget->rect();
  QPoint offset;
  for (const QWidget* w = widget; !w->isWindow() && w->parentWidget() != nullptr;
       w = w->parentWidget()) {
    offset -= w->pos();
    rect &= QRect(offset, w->parentWidget()->size());
  }
  return rect;
}

// Waits until `window` keeps its size for a moment: a window grows to what
// a sheet just made asks for, and its window manager answers a while later.
void UntilStill(QWidget* window) {
  QSize was = window->size();
  for (int still = 0, waited = 0; still < 4 && waited < 60; ++waited) {
    view::testing::Person::Wait(25);
    still = window->size() == was ? still + 1 : 0;
    was = window->size();
  }
}

// What of `label` should show: all of it, but for a grid's band caption or
// footer sum the part over the grid's columns in view (its strip follows
// the grid's sideways scrolling; a column cut at the grid's edge cuts its
// sum there too).
QRegion ShouldShow(QLabel* label) {
  const QRect all = label->rect();
  if (label->objectName() != "cell" || label->parentWidget() == nullptr) return all;
  const QWidget* strip = label->parentWidget();
  return all & QRect(-label->pos(), strip->size());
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
  UntilStill(w);
  const std::string at = form.ClassName() + std::string(": ");
  std::vector<std::string> out;
  const QRect room = w->screen()->availableGeometry();
  // Without a window manager a window has no frame (what the window system
  // says of one then is the difference between the size last asked for and
  // the size the X server has, while a resize is on its way).
  const QRect f = view::testing::Person::WindowManager() ? w->frameGeometry() : w->geometry();
  if (!room.contains(f)) {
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
      // The texts of its rows (a detail level's bold captions among them)
      // whole, in the font each is drawn in, but in a column at the widest
      // a column is fitted to (elided, its tooltip whole).
      for (const std::string& text : view::testing::Person::CutTexts(table))
        out.push_back(at + Name(table) + "'s cell " + text + " cut");
    }
    // A grid's scroll bars stand in the window's view once the form is
    // scrolled to the grid, as a person scrolls to it: the grid is laid out
    // inside its sheet and the window, not past their edges.
    auto* form_area = w->findChild<QScrollArea*>();
    for (auto* grid : w->findChildren<QAbstractItemView*>()) {
      if (!grid->isVisible()) continue;
      bool scrolled = false;
      for (QScrollBar* bar : {grid->horizontalScrollBar(), grid->verticalScrollBar()}) {
        if (!bar->isVisible()) continue;
        if (!scrolled && form_area != nullptr && form_area->widget()->isAncestorOf(grid)) {
          form_area->ensureWidgetVisible(grid, 0, 0);
          scrolled = true;
        }
        const QRect shown = Unclipped(bar);
        if (shown != bar->rect()) {
          out.push_back(at + Name(grid) + "'s " +
                        (bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical") +
                        " scroll bar out of view (" + std::to_string(shown.width()) + "x" +
                        std::to_string(shown.height()) + " of " + std::to_string(bar->width()) +
                        "x" + std::to_string(bar->height()) + " px shown)");
        }
      }
    }
    // A caption as wide as its text, nothing over it.
    for (auto* label : w->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->wordWrap() || label->textFormat() == Qt::RichText) continue;
      QString text = label->text();
      if (label->buddy() != nullptr) text.remove(QRegularExpression("&(?!&)"));
      if (text.isEmpty() || label->pixmap().toImage().width() > 0) continue;
      const int need = QFontMetrics(label->font()).horizontalAdvance(text) +
                       2 * label->frameWidth() + 2 * label->margin();
      if (need > label->contentsRect().width() + 2 * label->frameWidth() + 1) {
        out.push_back(at + "the label " + text.toStdString() + " cut (" +
                      std::to_string(label->width()) + " of " + std::to_string(need) + " px)");
        continue;
      }
      if (label->visibleRegion() != ShouldShow(label) && InViewOfItsForm(label))
        out.push_back(at + "the label " + text.toStdString() + " covered");
    }
    for (auto* button : w->findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      if (button->width() < button->minimumSizeHint().width())
        out.push_back(at + "the button " + button->text().toStdString() + " cut");
    }
    // A bar of buttons at a side of a grid (taller than wide) is as narrow
    // as its widest button.
    for (auto* bar : w->findChildren<QFrame*>()) {
      const auto buttons = bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
      const auto all = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      if (!bar->isVisible() || buttons.isEmpty() || buttons.size() != all.size() ||
          bar->height() <= bar->width() || qobject_cast<QAbstractScrollArea*>(bar) != nullptr)
        continue;
      int widest = 0;
      for (auto* button : buttons) widest = std::max(widest, button->sizeHint().width());
      if (bar->width() > widest + 8)
        out.push_back(at + "the bar " + Name(bar) + " " + std::to_string(bar->width()) +
                      " px wide for buttons of " + std::to_string(widest));
    }
  };
  look();
  for (auto* tabs : w->findChildren<QTabWidget*>()) {
    for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i) {
      if (i == tabs->currentIndex()) continue;
      const int was = tabs->currentIndex();
      tabs->setCurrentIndex(i);
      // What the sheet makes on show lays itself out in the events that
      // follow (a caption widened once its text came): handled, as a person
      // looks at a sheet a moment after picking it.
      view::testing::Person::Wait(50);
      UntilStill(w);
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
