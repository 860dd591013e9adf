// Ostrivel_2.so through ostrivel-host on a copy of the demo database, the
// user's part played from a UI script file: DBSync, the modal statement
// export, the demo order typed, "&Visualiza" showing the preview and
// "&Imprime" passing the print dialog to a PDF file, the clerk told where;
// and the unload without LibExit stopping the host.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
      pdf.string() + "\"\n" + "dialog information \"Relatório gravado em " + pdf.string() + "\"\n";
  ASSERT_EQ(Run("dbsync open-modal RExtratoOrdemVenda", script), 0) << out_ << log_;
  EXPECT_EQ(log_,
            "form F_RExtratoOrdemVenda TF_RExtratoOrdemVenda \"VEN123 - Relatório Extrado Ordem "
            "de Venda\"\n"
            "form  TF_Preview \"Visualização\"\n"
            "dialog print \"\" \"\" [OK|Cancel] -> OK \"" +
                pdf.string() +
                "\"\n"
                "dialog information \"Informação\" \"Relatório gravado em " +
                pdf.string() + "\" [OK] -> OK\n");
  EXPECT_NE(out_.find("Form RExtratoOrdemVenda: closed\nLibExit: done\n"), std::string::npos)
      << out_;
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// The statement printed to a folder with no room for its PDF (a tmpfs of
// 4 KiB; needs the right to mount one, skipped elsewhere): no file, whole or
// half, is left there.
TEST_F(Ostrivel2HostTest, APdfThatFindsNoRoomLeavesNoFile) {
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "no small folder to fill (mounting a tmpfs is not allowed here)";
  }
  const int status = Run("dbsync open-modal RExtratoOrdemVenda",
                         "form F_RExtratoOrdemVenda\n"
                         "type edtOrdemVenda \"1001\"\n"
                         "click B_Imprime\n"
                         "click B_Sair\n"
                         "dialog print\n"
                         "file \"" +
                             (full / "extrato_1001.pdf").string() + "\"\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(full)) left.push_back(entry.path().filename());
  ::umount(full.c_str());
  EXPECT_EQ(status, 1) << out_;
  EXPECT_NE(out_.find("No space left on device"), std::string::npos) << out_;
  EXPECT_EQ(left, std::vector<std::string>{});
}

// An error the script does not expect shows the error dialog; the run fails
// with what the dialog says and its technical text, not its caption alone.
TEST_F(Ostrivel2HostTest, AnUnexpectedErrorDialogFailsTheRunWithItsTexts) {
  database::testing::OpenAs(database::testing::FreshDatabase(), "SYSTEM")
      ->Execute("DROP TABLE NAVIR_MAT.NOTA_ENTRADA_CUSTO CASCADE CONSTRAINTS");
  const std::string says =
      "unexpected form F_Erro (TF_Erro) \"Mensagem\" saying \"ORA-00942: table or view does not "
      "exist\", technical text \"ORA-00942: table or view does not exist\"";
  EXPECT_EQ(Run("dbsync open-modal RExtratoOrdemVenda",
                "form F_RExtratoOrdemVenda\n"
                "type edtOrdemVenda \"1001\"\n"
                "click B_Visualiza\n"
                "click B_Sair\n"),
            1);
  EXPECT_NE(out_.find("the UI script " + (dir_ / "extrato.ui").string() + " failed: " + says),
            std::string::npos)
      << out_;
  EXPECT_NE(log_.find("fail " + says + "\n"), std::string::npos) << log_;
}

TEST_F(Ostrivel2HostTest, AnUnloadWithoutLibExitStopsTheHost) {
  EXPECT_EQ(Run("dbsync no-libexit", ""), 217) << out_;
  EXPECT_NE(out_.find("Need call dxFinalize before free library!"), std::string::npos) << out_;
}

}  // namespace
