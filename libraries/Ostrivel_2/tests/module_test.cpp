// Ostrivel_2.so as the host loads it: only its three exports are visible,
// it needs no mail library, neither library loads the libraries of rarely
// used features with it, an unload without LibExit stops the process
// (also when the process's exit does the unload), and Ostrivel.so and
// Ostrivel_2.so in one process each bind, work and exit on their own.
#include "bridge_fixture.h"
#include "module_support.h"

namespace {

using framework::testing::BridgeTest;
using libraries::testing::ExportedNames;
using libraries::testing::InChild;
using libraries::testing::Module;
using libraries::testing::Output;
using libraries::testing::RunProgram;

class Ostrivel2ModuleTest : public BridgeTest {};

TEST_F(Ostrivel2ModuleTest, OnlyItsExportsAreVisibleAndItNeedsNoMailLibrary) {
  EXPECT_EQ(ExportedNames(OST_OSTRIVEL_2_MODULE),
            (std::set<std::string>{"DBSync", "LibExit", "Ex_F_RExtratoOrdemVenda"}));
  // It carries none of Ostrivel's own units (the cargo-insurance interface,
  // the list and record bases).
  for (const std::string& line : Output("nm -C " OST_OSTRIVEL_2_MODULE)) {
    for (const char* unit : {"U_AverbacaoSeguroATM", "TF_EntryGrid5", "TF_DetailGrid5"})
      EXPECT_EQ(line.find(unit), std::string::npos) << line;
  }
  for (const std::string& line : Output("readelf -d " OST_OSTRIVEL_2_MODULE)) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    EXPECT_EQ(line.find("postaria"), std::string::npos) << line;
  }
}

// The desktop view is a module of its own (lib_view.so), loaded only for
// --view: a process that loads both libraries has no Qt library loaded.
TEST_F(Ostrivel2ModuleTest, LoadingTheLibrariesLoadsNoQt) {
  const std::vector<std::string> objects =
      Output(OST_EXIT_PROBE " --libexit --objects " OST_OSTRIVEL_MODULE " " OST_OSTRIVEL_2_MODULE);
  int libraries = 0;
  for (const std::string& object : objects) {
    EXPECT_EQ(object.find("libQt"), std::string::npos) << object;
    if (object == OST_OSTRIVEL_MODULE || object == OST_OSTRIVEL_2_MODULE) ++libraries;
  }
  EXPECT_EQ(libraries, 2);
}

// The libraries of features used now and then are loaded at their first use,
// not with a library: the metafile pictures' decoders, the mail library's
// libcurl (the mail library itself is loaded with Ostrivel.so) and the
// document models' libzip and libxml2.
TEST_F(Ostrivel2ModuleTest, LoadingALibraryLoadsNoneOfTheLibrariesLoadedOnFirstUse) {
  for (const char* module : {OST_OSTRIVEL_MODULE, OST_OSTRIVEL_2_MODULE}) {
    SCOPED_TRACE(module);
    const std::vector<std::string> objects =
        Output(std::string(OST_EXIT_PROBE " --libexit --objects ") + module);
    bool loaded = false, postaria = false;
    for (const std::string& object : objects) {
      const std::string name = object.substr(object.rfind('/') + 1);
      for (const char* lazy : {"librsvg", "libwmf", "libemf2svg", "libcurl", "libzip", "libxml2"})
        EXPECT_NE(name.rfind(lazy, 0), 0u) << object;
      loaded = loaded || object == module;
      postaria = postaria || name == "libpostaria.so";
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(postaria, std::string(module) == OST_OSTRIVEL_MODULE);
  }
}

TEST_F(Ostrivel2ModuleTest, AnUnloadWithoutLibExitStops) {
  const auto [status, err] = InChild([] { Module module(OST_OSTRIVEL_2_MODULE); });
  EXPECT_EQ(status, 217);
  EXPECT_EQ(err, "Need call dxFinalize before free library!\n");
}

TEST_F(Ostrivel2ModuleTest, BothLibrariesInOneProcessEachOnItsOwn) {
  const auto [status, err] = InChild([&] {
    Module ostrivel(OST_OSTRIVEL_MODULE);
    {
      Module ostrivel_2(OST_OSTRIVEL_2_MODULE);
      Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*LANGUAGE', '2', 1)");
      ostrivel.db_sync(nullptr, host.get(), nullptr);
      Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*LANGUAGE', '3', 1)");
      ostrivel_2.db_sync(nullptr, host.get(), nullptr);
      if (HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION") != "0") std::_Exit(3);
      // Ostrivel_2 exits and goes; Ostrivel still works.
      ostrivel_2.lib_exit();
    }
    ostrivel.db_sync(nullptr, host.get(), nullptr);
    ostrivel.lib_exit();
  });
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
}

// A process that loads the libraries and returns from main, never unloading
// them: their teardown at exit stops the process with the grid pack's error
// when LibExit was not called, and is clean after LibExit; never a crash (the
// libraries' static objects, the application object and its data module with
// its database among them, go in an order where none outlives what it uses).
TEST_F(Ostrivel2ModuleTest, ExitingWithoutUnloadingEndsAsAnUnload) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string refused = "Need call dxFinalize before free library!\n";
  const Case cases[] = {
      {{OST_OSTRIVEL_MODULE}, 217, refused},
      {{OST_OSTRIVEL_2_MODULE}, 217, refused},
      {{OST_OSTRIVEL_MODULE, OST_OSTRIVEL_2_MODULE}, 217, refused},
      {{"--libexit", OST_OSTRIVEL_MODULE}, 0, ""},
      {{"--libexit", OST_OSTRIVEL_MODULE, OST_OSTRIVEL_2_MODULE}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{OST_EXIT_PROBE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto [status, err] = RunProgram(args);
    EXPECT_EQ(status, c.status) << c.args.back() << "\n" << err;
    EXPECT_EQ(err, c.err) << c.args.back();
  }
}

}  // namespace
