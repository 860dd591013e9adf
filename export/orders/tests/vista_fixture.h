// The order forms shown through the desktop view: the people's driver in
// place of the script for the test, the script's back at its end.
#pragma once

#include "ordem_fixture.h"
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
  view::PeopleDriver people_;
};

}  // namespace orders::testing
