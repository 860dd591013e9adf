// The order forms shown through the desktop view: the people's driver in
// place of the script for the test, the script's back at its end.
#pragma once

#include <QWidget>
#include <functional>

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

}  // namespace orders::testing
