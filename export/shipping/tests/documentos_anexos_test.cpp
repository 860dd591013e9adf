// The attached-document dialog on a stand-in of the order detail's query of
// attached documents (the demo's order 4020 has the attachment 4020 with
// its file): a new attachment saved with its bytes before the dialog
// closes, a missing file refused, an existing one keeping its file while its
// observation changes, and the bytes' statement failing after the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "fixture.h"
#include "sessao_fixture.h"

namespace fs = std::filesystem;

namespace {

using vcl::DialogKind;

constexpr const char* kDialogo = "F_OrdemVendaExportacaoDetalheDocsAnexos";

class DocsAnexosTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    dir_ = fs::path(database::testing::TestDirectory()) / "docs_anexos";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pasta");
    arquivo_ = (dir_ / "pasta" / "Certificado 12.pdf").string();
    std::ofstream(arquivo_, std::ios::binary) << std::string("%PDF\x00\xff fim", 10);
    docs_.SetDatabaseName("Data_Base");
    docs_.SQL().SetText(
        "SELECT * FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO WHERE ID_ORDEM_VENDA = 4020"
        " ORDER BY ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
    docs_.SetCachedUpdates(true);
    upd_.InsertSQL().SetText(
        "INSERT INTO NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO (ID_ORDEM_VENDA_DOCUMENTO_ANEXO,"
        " ID_ORDEM_VENDA, OBSERVACAO, NOME_ARQUIVO) VALUES (:ID_ORDEM_VENDA_DOCUMENTO_ANEXO,"
        " :ID_ORDEM_VENDA, :OBSERVACAO, :NOME_ARQUIVO)");
    upd_.ModifySQL().SetText(
        "UPDATE NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO SET OBSERVACAO = :OBSERVACAO"
        " WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :OLD_ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
    docs_.SetUpdateObject(&upd_);
    docs_.AfterInsert = [](db::TDataSet& ds) {
      ds.FieldByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO").SetAsInteger(5000);
      ds.FieldByName("ID_ORDEM_VENDA").SetAsInteger(4020);
    };
    docs_.Open();
    fonte_.SetDataSet(&docs_);
    form_ =
        vcl::Create<TF_OrdemVendaExportacaoDetalheDocsAnexos>(vcl::Application(), kDialogo, fonte_);
  }
  void TearDown() override {
    vcl::Application().RemoveComponent(form_);
    SessaoTest::TearDown();
  }
  std::string Anexo(int chave) {
    return Linha(
        "SELECT NOME_ARQUIVO, OBSERVACAO, NVL(DBMS_LOB.GETLENGTH(ANEXO), -1),"
        " UTL_RAW.CAST_TO_VARCHAR2(DBMS_LOB.SUBSTR(ANEXO, 4, 1))"
        " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = " +
        std::to_string(chave));
  }
  TF_OrdemVendaExportacaoDetalheDocsAnexos& F() { return *form_; }
  // The close question of a record left changed, answered No.
  void Descarta() {
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
  }

  fs::path dir_;
  std::string arquivo_;
  db::TQuery docs_;
  db::TUpdateSQL upd_;
  db::TDataSource fonte_;
  TF_OrdemVendaExportacaoDetalheDocsAnexos* form_ = nullptr;
};

TEST_F(DocsAnexosTest, TheFormShowsItsControlsAndANewAttachmentIsStoredBeforeItCloses) {
  EXPECT_EQ(F().Caption(), "Documentos Anexos");
  EXPECT_TRUE(F().edtArquivo->ReadOnly());
  EXPECT_EQ(F().mmObservacao->ScrollBars(), vcl::TScrollStyle::ssVertical);
  EXPECT_EQ(F().btnAnexarDocumento->Hint(), "Anexar Documento");
  EXPECT_EQ(F().opdDocAnexo->Filter(), "Todos os Arquivos (*.*)|*.*");
  driver_.ExpectForm(kDialogo)
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(F().btnAnexarDocumento->Enabled());
        docs_.FieldByName("OBSERVACAO").SetAsString("Certificado sanitário");
        // A cancelled choice changes nothing.
        driver_.ExpectDialog(DialogKind::OpenFile, "").Answer(vcl::mrCancel);
        F().btnAnexarDocumento->Click();
        EXPECT_EQ(Anexo(5000), "<none>");
        driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile(arquivo_);
        F().btnAnexarDocumento->Click();
        // Saved, bytes and all, while the dialog is still open; back in edit.
        EXPECT_EQ(Anexo(5000), "Certificado 12.pdf|Certificado sanitário|10|%PDF|");
        EXPECT_EQ(docs_.State(), db::dsEdit);
      })
      .Click("B_Grava");
  F().NovoRegistro(docs_);
  EXPECT_EQ(Anexo(5000), "Certificado 12.pdf|Certificado sanitário|10|%PDF|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DocsAnexosTest, AMissingFileIsRefusedAndAnExistingAttachmentKeepsItsFile) {
  driver_.ExpectForm(kDialogo)
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(F().btnAnexarDocumento->Enabled());
        driver_.ExpectDialog(DialogKind::OpenFile, "")
            .AnswerFile((dir_ / "nao_existe.pdf").string());
        driver_.ExpectDialog(DialogKind::Error, "O arquivo não foi encontrado!");
        EXPECT_THROW(F().btnAnexarDocumento->Click(), rtl::EAbort);
        EXPECT_TRUE(docs_.FieldByName("NOME_ARQUIVO").IsNull());
        EXPECT_EQ(Anexo(5000), "<none>");
        Descarta();
      })
      .Click("B_Sair");
  F().NovoRegistro(docs_);
  docs_.First();
  driver_.ExpectForm(kDialogo)
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(F().btnAnexarDocumento->Enabled());
        F().btnAnexarDocumento->Click();  // disabled: no file dialog
        docs_.FieldByName("OBSERVACAO").SetAsString("Contrato revisado");
      })
      .Click("B_Grava");
  F().AlteraRegistro(docs_);
  EXPECT_EQ(Anexo(4020), "contrato_4020.pdf|Contrato revisado|13|cont|");
}

TEST_F(DocsAnexosTest, AFailingFileStatementLeavesTheRowSavedWithoutItsFile) {
  F().qryInserirAnexo->SQL().SetText(
      "UPDATE NAVIR_VEN.TABELA_INEXISTENTE SET ANEXO = :ANEXO WHERE ID_ORDEM_VENDA ="
      " :ID_ORDEM_VENDA AND ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
  driver_.ExpectForm(kDialogo)
      .Run([&](vcl::TCustomForm&) {
        driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile(arquivo_);
        driver_.ExpectDialog(
            DialogKind::Error,
            "Erro ao anexar o documento. Erro: ORA-00942: table or view does not exist");
        F().btnAnexarDocumento->Click();
        EXPECT_EQ(Anexo(5000), "Certificado 12.pdf||-1||");
        EXPECT_EQ(docs_.State(), db::dsEdit);
      })
      .Click("B_Sair");
  F().NovoRegistro(docs_);
}

}  // namespace
