// The order's files through ostrivel-host and Ostrivel.so on a copy of the
// demo database, played from a UI script: on the contract order 4020 of
// company 2 a picture opened twice, a mixed-case extension refused, a
// picture added after the order is saved and two selected ones deleted at
// once; a model found by F3 (the search's first row, 4022, of the two the
// order does not list yet) and listed when Down leaves its new row; the attached document opened by
// a click on its name, its observation changed, and a new one refused without a file and stored
// with one. A fake xdg-open records what it is given; what was written is read back through
// ostrivel-sql.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"
#include "smtp_sink.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

TEST(DocumentosHostRun, TheOrdersPicturesDocumentsAndAttachedDocumentsAreStored) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const fs::path dir = database::testing::TestDirectory();
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "tmp");
  const fs::path opener = dir / "bin" / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir / "aberto.txt").string()
                        << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  std::ofstream(dir / "foto.Jpg", std::ios::binary) << "mixed";
  std::ofstream(dir / "carga.jpg", std::ios::binary) << "carga";
  std::ofstream(dir / "laudo.pdf", std::ios::binary) << "laudo";
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* old_tmp = std::getenv("TMPDIR");
  const std::string tmp_before = old_tmp ? old_tmp : "";
  setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  setenv("TMPDIR", (dir / "tmp").string().c_str(), 1);
  // Company 2 lists 4020 second.
  // The detail's actions in order, then what they show, in order.
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick DBLookupComboBox1 \"(02) Frigorífico Demonstração Ltda - Filial Sul\"\n"
      "pick grdOV \"row 3\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Produtos\"\n"
      "click SpeedButton5\n"
      "click SpeedButton5\n"
      "pick cxGridAnexos \"DTVAnexos cell 1 Descrição\"\n"
      "pick cxGridAnexos \"DTVAnexos select 2\"\n"
      "click SpeedButton7\n"
      "click SpeedButton6\n"
      "pick cxGridAnexos \"DTVAnexos button new Nome Arquivo\"\n"
      "pick cxGridAnexos \"DTVAnexos button new Nome Arquivo\"\n"
      "pick PageControl1 \"Documentos\"\n"
      "pick cxGridDocumento \"DTVDocumento cell 1 Código\"\n"
      "click B_AdicionaDocumento\n"
      "key F3\n"
      "key Down\n"
      "pick PageControl1 \"Documentos Anexos\"\n"
      "pick cxGridDocsAnexos \"DTVDocsAnexos cell 1 Nome Arquivo\"\n"
      "pick cxGridDocsAnexos \"DTVDocsAnexos dblclick 1 Observação\"\n"
      "click btnAdicionarDoc\n"
      "click B_Sair\n"
      "dialog confirmation \"Deseja excluir registro?\"\n"
      "answer Yes\n"
      "dialog open \"\"\n"
      "file \"" +
      (dir / "foto.Jpg").string() +
      "\"\n"
      "dialog error \" Tipo de Arquivo inválido! \"\n"
      "answer OK\n"
      "dialog open \"\"\n"
      "file \"" +
      (dir / "carga.jpg").string() +
      "\"\n"
      "form F_PesquisaGlobal5\n"
      "pick DBGrid1 \"row 1\"\n"
      "click B_OK\n"
      "form F_OrdemVendaExportacaoDetalheDocsAnexos\n"
      "type mmObservacao \"Revisto: \"\n"
      "click B_Grava\n"
      "form F_OrdemVendaExportacaoDetalheDocsAnexos\n"
      "click B_Grava\n"
      "click btnAnexarDocumento\n"
      "click B_Grava\n"
      "dialog error \"É necessário anexar um arquivo! Por favor verifique!\"\n"
      "answer OK\n"
      "dialog open \"\"\n"
      "file \"" +
      (dir / "laudo.pdf").string() + "\"\n";
  host_testing::HostRun run =
      host_testing::RunHost(dir, "documentos", config, OST_OSTRIVEL_MODULE,
                            "dbsync open-modal OrdemVendaExportacao", script);
  setenv("PATH", old_path.c_str(), 1);
  if (old_tmp == nullptr) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", tmp_before.c_str(), 1);
  }
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  const fs::path pasta = dir / "tmp" / ("ostrivel-" + std::to_string(::getuid())) / "NAVIR";
  EXPECT_EQ(host_testing::ReadFile(pasta / "foto_4020.jpg"), "foto 4020");
  EXPECT_EQ(host_testing::ReadFile(dir / "aberto.txt"),
            (pasta / "foto_4020.jpg").string() + "\n" + (pasta / "foto_4020.jpg").string() + "\n" +
                (pasta / "contrato_4020.pdf").string() + "\n");
  // Both demo pictures went at once; the new one has its bytes and its
  // name without folders.
  EXPECT_EQ(Sql(db,
                "SELECT ID_ORDEM_VENDA_ANEXO, NOME_ARQUIVO, UTL_RAW.CAST_TO_VARCHAR2(ARQUIVO) A"
                " FROM NAVIR_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA = 4020"),
            "ID_ORDEM_VENDA_ANEXO\tNOME_ARQUIVO\tA\n5000\tcarga.jpg\tcarga\n");
  EXPECT_EQ(Sql(db,
                "SELECT ID_MODELO_DOCUMENTO FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO"
                " WHERE ID_ORDEM_VENDA = 4020 ORDER BY 1"),
            "ID_MODELO_DOCUMENTO\n4020\n4021\n4022\n");
  EXPECT_EQ(Sql(db,
                "SELECT NOME_ARQUIVO, OBSERVACAO, UTL_RAW.CAST_TO_VARCHAR2(ANEXO) A"
                " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO WHERE ID_ORDEM_VENDA = 4020"
                " ORDER BY ID_ORDEM_VENDA_DOCUMENTO_ANEXO"),
            "NOME_ARQUIVO\tOBSERVACAO\tA\n"
            "contrato_4020.pdf\tRevisto: Contrato assinado pelo importador\tcontrato 4020\n"
            "laudo.pdf\t\tlaudo\n");
}

// "Enviar Documentos" from the order 4050's documents tab: its second
// invoice's three documents sent by e-mail (the first to a local SMTP sink,
// the others cancelled), then printed: the .docx opened in the word
// processor ABRE.INI names (a fake that records its argument) and the two
// report models previewed; three log rows 'I', none for the e-mail.
TEST(DocumentosHostRun, TheDocumentsFormSendsOneByEMailAndPrintsThem) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const fs::path dir = database::testing::TestDirectory();
  fs::create_directories(dir / "tmp");
  mail::testing::SmtpSink sink((dir / "sink").string(), {});
  {
    auto c = database::testing::OpenAs(db, "NAVIR");
    c->Execute("UPDATE NAVIR_FIS.EMPRESA SET SMTP = '127.0.0.1', PORTA = " +
               std::to_string(sink.Port()) + " WHERE CODIGO_EMPRESA = 2");
    c->Execute("COMMIT");
  }
  const fs::path editor = dir / "editor";
  std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir / "editor.txt").string()
                        << "'\n";
  fs::permissions(editor, fs::perms::owner_all);
  // The user's own temporary folder, as the system makes it, holds ABRE.INI.
  const fs::path propria = dir / "tmp" / ("ostrivel-" + std::to_string(::getuid()));
  fs::create_directories(propria);
  fs::permissions(propria, fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(propria / "ABRE.INI") << "[Editor]\nWinWord=" << editor.string() << "\n";
  const char* old_tmp = std::getenv("TMPDIR");
  const std::string tmp_before = old_tmp ? old_tmp : "";
  setenv("TMPDIR", (dir / "tmp").string().c_str(), 1);
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick DBLookupComboBox1 \"(02) Frigorífico Demonstração Ltda - Filial Sul\"\n"
      "pick grdOV \"row 2\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Documentos\"\n"
      "click B_ImprimeDocumento\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDocumentos\n"
      "pick cxGrid1 \"cxGrid1DBTableView1 cell 2 Número\"\n"
      "pick ComboBox1 \"E-mail\"\n"
      "click B_Enviar\n"
      "pick cxGrid1 \"cxGrid1DBTableView1 cell 2 Número\"\n"
      "pick ComboBox1 \"Impressora\"\n"
      "click B_Enviar\n"
      "click B_Sair\n"
      "form TF_OrdemVendaExportacaoDocumentosEmail\n"
      "type Edit1 \"cliente@example.com\"\n"
      "type Edit2 \"Certificado\"\n"
      "click SpeedButton2\n"
      "dialog information \"E-mail enviado com sucesso...\"\n"
      "form TF_OrdemVendaExportacaoDocumentosEmail\n"
      "click SpeedButton1\n"
      "form TF_OrdemVendaExportacaoDocumentosEmail\n"
      "click SpeedButton1\n"
      "form TF_Preview\n"
      "key Esc\n"
      "form TF_Preview\n"
      "key Esc\n";
  host_testing::HostRun run =
      host_testing::RunHost(dir, "enviar_documentos", config, OST_OSTRIVEL_MODULE,
                            "dbsync open-modal OrdemVendaExportacao", script);
  if (old_tmp == nullptr) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", tmp_before.c_str(), 1);
  }
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  sink.Stop();
  const std::vector<mail::testing::Received> recebidas = sink.Messages();
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_NE(recebidas[0].to.find("cliente@example.com"), std::string::npos);
  EXPECT_EQ(recebidas[0].attachment_name, "certificado_4052.docx");
  EXPECT_EQ(host_testing::ReadFile(dir / "editor.txt"),
            (propria / "certificado_4052.docx").string() + "\n");
  EXPECT_EQ(
      Sql(db,
          "SELECT ID_INVOICE, FORMA_ENVIO, COUNT(*) N FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"
          " WHERE ID_LOG_IMPRESSAO_DOC_INVOICE >= 5000 GROUP BY ID_INVOICE, FORMA_ENVIO"),
      "ID_INVOICE\tFORMA_ENVIO\tN\n4051\tI\t3\n");
}

}  // namespace
