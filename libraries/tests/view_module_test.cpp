// Each library's view module as the host uses it for --view: it holds no
// copy of the layers, only the view bound to the library's; loaded once the
// library is, it shows the library's modal form in a window, and closing the
// window closes the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/library.h"
#include "host/session.h"
#include "module_support.h"
#include "rtl/config.h"

namespace {

// Closes every window on the screen from the event loop (as a person closing
// it would), keeping the windows' titles.
class WindowCloser {
 public:
  WindowCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        titles.push_back(w->windowTitle().toStdString());
        w->close();
      }
    });
    timer_.start(50);
  }
  std::vector<std::string> titles;

 private:
  QTimer timer_;
};

class ViewModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database::testing::InstallTestConfiguration();
    ::setenv("OSTRIVEL_VIEW", "1", 1);
  }
  void SetUp() override { database::testing::FreshDatabase(); }
};

TEST_F(ViewModuleTest, ShowsTheLibrarysModalFormAndClosesItWithItsWindow) {
  struct Case {
    const char* library;
    const char* form;
    const char* title;
  };
  for (const Case& c : {
           Case{OST_OSTRIVEL_MODULE, "ParametroExportacao", "Parâmetros do Módulo Exportação"},
           Case{OST_OSTRIVEL_2_MODULE, "RExtratoOrdemVenda",
                "VEN123 - Relatório Extrado Ordem de Venda"},
       }) {
    host::HostSession session(host::HostSettings::From(rtl::Configuration::Current()));
    session.WriteSessionRows();
    host::Library library(c.library);
    library.AttachView();
    library.DBSync(&session.Handle());
    WindowCloser closer;
    library.OpenForm(c.form, true);
    EXPECT_EQ(closer.titles, std::vector<std::string>{c.title}) << c.library;
    library.LibExit();
    library.Unload();
  }
}

// The module needs its library and holds no data of the layers (no second
// application, screen or registry): only the view's own, and the constant
// type information of the layers' classes it casts to.
TEST(ViewModule, HoldsNoCopyOfTheLayers) {
  for (const auto& [module, library] : {std::pair{OST_OSTRIVEL_VIEW_MODULE, "[Ostrivel.so]"},
                                        std::pair{OST_OSTRIVEL_2_VIEW_MODULE, "[Ostrivel_2.so]"}}) {
    bool needs_library = false;
    for (const std::string& line :
         libraries::testing::Output(std::string("readelf -d ") + module)) {
      if (line.find("(NEEDED)") != std::string::npos && line.find(library) != std::string::npos)
        needs_library = true;
    }
    EXPECT_TRUE(needs_library) << module;
    std::set<std::string> exports;
    for (const std::string& line :
         libraries::testing::Output(std::string("nm -D --defined-only ") + module))
      exports.insert(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(exports, (std::set<std::string>{"OstViewAttach", "OstViewDetach"})) << module;

    int data = 0;
    for (const std::string& line :
         libraries::testing::Output(std::string("nm -C --defined-only ") + module)) {
      if (line.size() < 20 || std::string("bBdDuVv").find(line[17]) == std::string::npos) continue;
      ++data;
      std::string name = line.substr(19);
      bool constant = false;
      for (const char* prefix : {"typeinfo for ", "typeinfo name for ", "vtable for "})
        constant = constant || name.rfind(prefix, 0) == 0;
      const std::string guard = "guard variable for ";
      if (name.rfind(guard, 0) == 0) name = name.substr(guard.size());
      EXPECT_FALSE(!constant && libraries::testing::IsLayerName(name)) << module << ": " << line;
    }
    EXPECT_GT(data, 0) << module;  // the view's own
  }
}

}  // namespace
