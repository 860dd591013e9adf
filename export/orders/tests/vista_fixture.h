// The order forms shown through the desktop view: the people's driver in
// place of the script for the test, the script's back at its end.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ordem_fixture.h"
#include "person.h"
#include "view/view.h"

namespace orders::testing {

class VistaTest : public OrdemTest {
 protected:
  void SetUp() override {
    OrdemTest::SetUp();
    vcl::Application().SetDriver(&people_);
  }
  void TearDown() override {
    vcl::Application().SetDriver(&driver_);
    OrdemTest::TearDown();
  }
  // A person's step: back on the order detail, its edit dropped, "Sair".
  std::function<bool(QWidget*)> ClosesTheOrder() {
    return [this](QWidget* w) {
      if (w->objectName() != "F_OrdemVendaExportacaoDetalhe") return false;
      if (T().State() == db::dsEdit) T().Cancel();
      view::testing::Person::Click(w, "B_Sair");
      return true;
    };
  }
  view::PeopleDriver people_;
};

// Pairs of widgets among `widgets` that overlap, and captions cut short.
inline std::vector<std::string> Clashes(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    QWidget* a = widgets[i];
    const QRect ra(a->mapTo(a->window(), QPoint(0, 0)), a->size());
    if (auto* label = qobject_cast<QLabel*>(a);
        label != nullptr && label->width() < label->fontMetrics().horizontalAdvance(label->text()))
      out.push_back(a->objectName().toStdString() + " cut");
    for (std::size_t j = i + 1; j < widgets.size(); ++j) {
      QWidget* b = widgets[j];
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      if (ra.intersects(QRect(b->mapTo(b->window(), QPoint(0, 0)), b->size())))
        out.push_back(a->objectName().toStdString() + " over " + b->objectName().toStdString());
    }
  }
  return out;
}

// The labels, edits and buttons on show in `w` that stand for controls.
inline std::vector<QWidget*> ShownControls(QWidget* w) {
  std::vector<QWidget*> out;
  for (QWidget* child : w->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLabel*>(child) != nullptr ||
                         qobject_cast<QLineEdit*>(child) != nullptr ||
                         qobject_cast<QAbstractButton*>(child) != nullptr;
    // A tab bar's own scroll buttons stand over one another.
    const bool own = child->objectName().isEmpty() || child->objectName().startsWith("qt_") ||
                     qobject_cast<QTabBar*>(child->parentWidget()) != nullptr;
    if (control && child->isVisible() && !own) out.push_back(child);
  }
  return out;
}

}  // namespace orders::testing
