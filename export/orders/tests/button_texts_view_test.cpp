// Every form the host opens, on screen through the desktop view: no button
// a person can see shows its component's name as its text. The exports'
// forms, the dialogs the order detail opens, the record forms the lists
// make, the forms opened on the order's rows (given them from the demo
// database, as the order gives them), the search and filter dialogs, the
// preview, the bases' small dialogs and library Ostrivel_2's statement form
// are each made as the host makes them, shown, and every control of theirs
// given its widget (the containers out of view fill only when asked), then
// their buttons read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>
#include <functional>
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

// Whether `button` shows in its window once its tab sheet (or any page of a
// stacked widget above it) is picked: neither it nor a container above it
// hidden.
bool OnShow(QWidget* button) {
  for (QWidget* w = button; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (w->isHidden() && qobject_cast<QStackedWidget*>(w->parentWidget()) == nullptr) return false;
  }
  return true;
}

// The buttons on show in `form`'s window whose text is their component's
// name, as "form.button".
std::vector<std::string> NamedButtons(vcl::TCustomForm& form) {
  view::FormWindow window(form, [](vcl::UiAction) {});
  window.Show();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const std::string& name = form.Components(i)->Name();
    if (!name.empty()) window.WidgetNamed(name);
  }
  window.Sync();
  QApplication::processEvents();
  std::vector<std::string> out;
  for (auto* button : window.Window()->findChildren<QAbstractButton*>()) {
    const QString text = QString(button->text()).remove('&');
    if (OnShow(button) && !text.isEmpty() && text == button->objectName())
      out.push_back(form.ClassName() + std::string(".") + text.toStdString());
  }
  view::testing::Person::Shot(window.Window(), form.ClassName());
  window.Window()->hide();
  return out;
}

using ButtonTextsViewTest = OrdemTest;

TEST_F(ButtonTextsViewTest, NoButtonOfAnyFormShowsItsComponentName) {
  const std::vector<FazFormulario> forms = FormulariosDoHost();
  // Database1 as the host hands it over (the purchase list connects with it).
  ostrivel::testing::EscreveParametrosDoHost(*host);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  std::vector<std::string> named;
  int seen = 0;
  Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    for (size_t i = 0; i < forms.size(); ++i) {
      try {
        vcl::TCustomForm* form = forms[i](d);
        ASSERT_NE(form, nullptr) << "form " << i;
        for (const std::string& name : NamedButtons(*form)) named.push_back(name);
        ++seen;
      } catch (const rtl::Exception& e) {
        ADD_FAILURE() << "form " << i << ": " << e.Message();
      }
    }
  });
  EXPECT_EQ(seen, static_cast<int>(forms.size()));
  EXPECT_EQ(named, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
