// Ostrivel_2.so through ostrivel-host on a copy of the demo database, the
// user's part played from a UI script file: DBSync, the modal statement
// export, the demo order typed, "&Visualiza" showing the preview and
// "&Imprime" passing the print dialog to a PDF file; and the unload without
// LibExit stopping the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "host_testing/run.h"

namespace {

namespace fs = std::filesystem;

class Ostrivel2HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { config_ = database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    database::testing::FreshDatabase();
    dir_ = fs::path(database::testing::TestDirectory());
  }
  int Run(const std::string& steps, const std::string& script) {
    host_testing::HostRun run =
        host_testing::RunHost(dir_, "extrato", config_, OST_OSTRIVEL_2_MODULE, steps, script);
    out_ = std::move(run.out);
    log_ = std::move(run.log);
    return run.status;
  }

  static inline std::string config_;
  fs::path dir_;
  std::string out_, log_;
};

TEST_F(Ostrivel2HostTest, TheDemoOrderPreviewedAndPrintedToAPdfFile) {
  const fs::path pdf = dir_ / "extrato_1001.pdf";
  fs::remove(pdf);
  const std::string script =
      "form F_RExtratoOrdemVenda\n"
      "type edtOrdemVenda \"1001\"\n"
      "click B_Visualiza\n"
      "click B_Imprime\n"
      "click B_Sair\n"
      "form TF_Preview\n"
      "click B_Sair\n"
      "dialog print\n"
      "file \"" +
      pdf.string() + "\"\n";
  ASSERT_EQ(Run("dbsync open-modal RExtratoOrdemVenda", script), 0) << out_ << log_;
  EXPECT_EQ(log_,
            "form F_RExtratoOrdemVenda TF_RExtratoOrdemVenda \"VEN123 - Relatório Extrado Ordem "
            "de Venda\"\n"
            "form  TF_Preview \"Visualização\"\n"
            "dialog print \"\" \"\" [OK|Cancel] -> OK \"" +
                pdf.string() + "\"\n");
  EXPECT_NE(out_.find("Form RExtratoOrdemVenda: closed\nLibExit: done\n"), std::string::npos)
      << out_;
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(Ostrivel2HostTest, AnUnloadWithoutLibExitStopsTheHost) {
  EXPECT_EQ(Run("dbsync no-libexit", ""), 217) << out_;
  EXPECT_NE(out_.find("Need call dxFinalize before free library!"), std::string::npos) << out_;
}

}  // namespace
