// Ostrivel.so as the host loads it (dlopen, RTLD_NOW | RTLD_LOCAL): only the
// system's exports are visible, DBSync consumes the host's rows in the
// host's session and refuses a handle of another, and an unload without
// LibExit stops the process (in a child process).
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bridge_fixture.h"
#include "module_support.h"

namespace {

using framework::testing::BridgeTest;

using libraries::testing::ExportedNames;
using libraries::testing::InChild;

// Ostrivel.so, loaded as the host loads it.
class Module : public libraries::testing::Module {
 public:
  Module() : libraries::testing::Module(OST_OSTRIVEL_MODULE) {}
};

class ModuleTest : public BridgeTest {};

TEST_F(ModuleTest, OnlyTheSystemsExportsAreVisible) {
  const std::set<std::string> names = ExportedNames(OST_OSTRIVEL_MODULE);
  EXPECT_EQ(names, (std::set<std::string>{"DBSync",
                                          "LibExit",
                                          "Ex_F_ParametroExportacao",
                                          "Ex_F_OrdemVendaExportacao",
                                          "ex_impressao_certificado_sanitario_dunmora",
                                          "ex_impressao_guia_transito_dunmora",
                                          "ex_impressao_certificado_sanitario_dunmora_ibrumel",
                                          "ex_impressao_guia_transito_dunmora_ibrumel",
                                          "ex_ImpressaoCertificadoSanitarioDunmoraParul",
                                          "ex_ImpressaoGuiaTransitoDunmoraParul",
                                          "ex_impressao_certificado_sanitario_dunmora_tocavela",
                                          "ex_impressao_certificado_sanitario_riventa",
                                          "ex_impressao_certificado_sanitario_selvora",
                                          "ex_impressao_guia_transito_colvado",
                                          "ex_impressao_certificado_sanitario_avulso_veldrin",
                                          "ex_impressao_guia_transito_avulso_veldrin",
                                          "ex_impressao_certificado_sanitario_zantor",
                                          "ex_impressao_guia_transito_voltrina",
                                          "ex_impressao_certificado_sanitario_belkan",
                                          "ex_impressao_certificado_sanitario_belkan_para",
                                          "ex_impressao_guia_transito_pendaro",
                                          "ex_impressao_guia_transito_belkan",
                                          "ex_impressao_guia_transito_belkan_para",
                                          "ex_impressao_certificado_sanitario_tessar",
                                          "ex_impressao_certificado_sanitario_quelmar",
                                          "ex_impressao_certificado_sanitario_orimbu",
                                          "ex_impressao_certificado_sanitario_tqdbeef",
                                          "ex_impressao_certificado_sanitario_kvr_alimentos",
                                          "ex_ImpressaoGuiaTransitoTessar",
                                          "ex_impressao_guia_transito_silvek_vessaltina",
                                          "ex_impressao_guia_transito_quelmar",
                                          "ex_impressao_guia_transito_tqdbeef",
                                          "ex_impressao_guia_transito_kvr_alimentos",
                                          "ex_ImpressaoGuiaTransitoSilvek",
                                          "ex_impressao_guia_transito_orimbu",
                                          "ex_impressao_guia_transito_parul",
                                          "ex_impressao_certificado_sanitario_pitocor",
                                          "ex_impressao_certificado_sanitario_pitocornorte",
                                          "ex_impressao_certificado_sanitario_veldrin",
                                          "ex_impressao_guia_transito_pitocor",
                                          "ex_impressao_guia_transito_pitocornorte",
                                          "ex_impressao_guia_transito_veldrinbeef"}));
}

TEST_F(ModuleTest, DBSyncInTheHostsSessionThenLibExit) {
  Module module;
  ASSERT_NE(module.db_sync, nullptr);
  ASSERT_NE(module.lib_exit, nullptr);
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*LANGUAGE', '2', 1)");

  engine::Session& other = engine::Session::Create("Modulo_" + std::to_string(::getpid()));
  auto foreign = other.OpenTrusted((Dir() / "test.db").string(), "NAVIR");
  try {
    module.db_sync(nullptr, foreign.get(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Database handle owned by a different session");
  }
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "1");

  module.db_sync(nullptr, host.get(), nullptr);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "0");
  module.db_sync(nullptr, host.get(), nullptr);
  module.lib_exit();
}

TEST_F(ModuleTest, UnloadingWithoutLibExitStops) {
  const auto [status, err] = InChild([] { Module module; });
  EXPECT_EQ(status, 217);
  EXPECT_EQ(err, "Need call dxFinalize before free library!\n");

  const auto [clean_status, clean_err] = InChild([] {
    Module module;
    module.lib_exit();
  });
  EXPECT_EQ(clean_status, 0);
  EXPECT_EQ(clean_err, "");
}

TEST_F(ModuleTest, AFailingLoadLeavesTheLibraryInertWithItsText) {
  const std::string config = (Dir() / "bad.conf").string();
  std::ofstream(config) << "[FormatSettings]\nDecimalSeparator = ,,\n";
  const auto [status, err] = InChild([&] {
    ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
    Module module;
    try {
      module.db_sync(nullptr, nullptr, nullptr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "DBSync: %s\n", e.what());
    }
  });
  EXPECT_EQ(status, 0);  // nothing was initialized, so the unload is clean
  ASSERT_NE(err.find('\n'), std::string::npos) << err;
  const std::string text = err.substr(0, err.find('\n'));
  EXPECT_NE(text.find("DecimalSeparator"), std::string::npos) << text;
  EXPECT_EQ(err, text + "\nDBSync: " + text + "\n");
}

// The e-mail library is bound when the library loads: Ostrivel.so needs
// libpostaria.so by name and finds it beside itself; a copy of Ostrivel.so
// alone in a folder does not load and the loader names what is missing.
TEST_F(ModuleTest, NeedsTheMailLibraryBesideIt) {
  const std::string module = OST_OSTRIVEL_MODULE;
  std::vector<std::string> needed;
  bool origin = false;
  for (const std::string& line : libraries::testing::Output("readelf -d " + module)) {
    if (line.find("(NEEDED)") != std::string::npos) needed.push_back(line);
    if (line.find("PATH") != std::string::npos && line.find("[$ORIGIN]") != std::string::npos)
      origin = true;
  }
  EXPECT_TRUE(std::any_of(needed.begin(), needed.end(), [](const std::string& l) {
    return l.find("[libpostaria.so]") != std::string::npos;
  }));
  EXPECT_TRUE(origin);

  const std::filesystem::path alone = Dir() / "alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(module, alone / "Ostrivel.so");
  const std::string copy = (alone / "Ostrivel.so").string();
  // In a child: a copy that did load must not be unloaded by this process.
  const auto [status, err] = InChild([&] {
    if (::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "%s\n", ::dlerror());
      ::_exit(1);
    }
    ::_exit(0);
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("libpostaria.so: cannot open shared object file"), std::string::npos) << err;
}

}  // namespace
