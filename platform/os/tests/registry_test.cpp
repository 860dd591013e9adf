// The settings store on a folder of the test's own ($XDG_CONFIG_HOME).
#include "os/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ost_registry_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

const char* const kChave = "\\Software\\Tolvarin\\Preferencias\\OrdemVendaExportacao";

TEST_F(RegistryTest, AKeyIsCreatedWhenAskedAndItsValuesOutliveTheObject) {
  EXPECT_EQ(os::TRegistry::FileName(), (dir_ / "ostrivel/registro.ini").string());
  {
    os::TRegistry r;
    EXPECT_FALSE(r.OpenKey(kChave, false));
    EXPECT_FALSE(std::filesystem::exists(os::TRegistry::FileName()));
    ASSERT_TRUE(r.OpenKey(kChave, true));
    EXPECT_EQ(r.ReadString("localizadorPrincipal"), "");
    EXPECT_FALSE(r.ValueExists("localizadorPrincipal"));
    r.WriteString("localizadorPrincipal", "\"CONTAINER\"");
    r.WriteString("linhas", "a\\b\nc");
  }
  os::TRegistry r;
  EXPECT_TRUE(r.KeyExists("Software\\Tolvarin\\Preferencias\\OrdemVendaExportacao\\"));
  ASSERT_TRUE(r.OpenKey(kChave, false));
  EXPECT_EQ(r.ReadString("localizadorPrincipal"), "\"CONTAINER\"");
  EXPECT_EQ(r.ReadString("linhas"), "a\\b\nc");
  // No temporary file stays behind.
  int arquivos = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "ostrivel")) {
    (void)e;
    ++arquivos;
  }
  EXPECT_EQ(arquivos, 1);
}

TEST_F(RegistryTest, BadNamesADamagedFileAndNoOpenKeyRaise) {
  os::TRegistry r;
  EXPECT_THROW(r.WriteString("x", "1"), os::ERegistryException);
  ASSERT_TRUE(r.OpenKey(kChave, true));
  for (const char* nome : {"", "a=b", "a\nb"}) {
    EXPECT_THROW(r.WriteString(nome, "1"), os::ERegistryException) << nome;
  }
  {
    std::ofstream out(os::TRegistry::FileName(), std::ios::trunc);
    out << "sem chave\n";
  }
  EXPECT_THROW(r.ReadString("x"), os::ERegistryException);
  // The folder is a file: nothing can be written.
  std::filesystem::remove_all(dir_);
  std::ofstream(dir_.string()) << "x";
  EXPECT_THROW(r.WriteString("x", "1"), os::ERegistryException);
  std::filesystem::remove(dir_);
}

}  // namespace
