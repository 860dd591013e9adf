// The order's pictures, document list and attached documents on the demo's
// order 4020 (pictures 4020 and 4021, models 4020 and 4021 listed, the
// attached document 4020) and order 2653 (none of them): loading with the
// tabs, each row written at once, the model search's reach, the files
// written into the attachment folder under their plain names and opened
// (a fake xdg-open records what it is given), and the attached-document
// dialog on the detail's query.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "ordem_fixture.h"

namespace fs = std::filesystem;

namespace orders::testing {
namespace {

using vcl::DialogKind;

// Adds the model search check to AbridorTest. In each test Abre opens the detail on one order and
// hands it to a lambda; errors_ is compared with an empty list after it returns, so an unexpected
// message fails the test even where no step looks for it.
class DocumentosTest : public AbridorTest {
 protected:
  // The codes the model search lists: its statement run with its values.
  static std::string Modelos(const TF_OrdemVendaExportacaoDetalhe& d) {
    // The search's own statement becomes a subquery whose codes are joined in ascending order, so
    // one string comparison covers both which models are offered and which are left out. The inner
    // statement has to keep a column called "Código".
    const std::unique_ptr<db::TQuery> q = ordem::Consulta(
        "SELECT LISTAGG(\"Código\", ',') WITHIN GROUP (ORDER BY \"Código\") FROM (" +
        d.ModelosSQL() + ")");
    // The values are read from the detail at each call and bound before Open, so calling this
    // again after a row is posted or deleted shows the new reach of the search.
    for (const auto& [param, valor] : d.ModelosValores()) q->ParamByName(param).SetValue(valor);
    q->Open();
    // An aggregate without GROUP BY gives exactly one row, so the first field can be read even
    // when the search finds no model.
    return q->Fields(0).AsString();
  }
};

TEST_F(DocumentosTest, TheDocumentListLoadsWithItsTabAndEachRowIsWrittenAtOnce) {
  Abre(2653, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(d.B_ImprimeDocumento->Enabled());
    // Order 2653 has no documents: the query is opened by entering the tab, and the print button
    // stays disabled because the list is empty.
    d.AtivaAba(d.TabDocumento);
    db::TQuery& q = *d.Q_OrdemVendaDocumento;
    ASSERT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(d.B_ImprimeDocumento->Enabled());
    // Of the host user's folder only the models the order does not list.
    EXPECT_EQ(Modelos(d), "4020,4021,4022,4900");
    // Append alone fills the order's key and the row's own key, 5000, before anything is posted.
    q.Append();
    EXPECT_EQ(q.FieldByName("ID_ORDEM_VENDA").AsString(), "2653");
    EXPECT_EQ(q.FieldByName("ID_ORDEM_VENDA_DOCUMENTO").AsString(), "5000");
    q.FieldByName("ID_MODELO_DOCUMENTO").SetAsInteger(4022);
    // Called by hand because the code was set straight on the field. It looks up the name for 4022
    // but not the type, unlike the F3 search, which fills both.
    d.ModeloDigitado();
    EXPECT_EQ(q.FieldByName("MODELO").AsString(), "Fatura Comercial");
    EXPECT_TRUE(q.FieldByName("TIPO").IsNull());  // a typed code leaves the type
    q.Post();
    // With nothing pending, Post has reached the database rather than a cache; the separate query
    // below confirms it.
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_TRUE(d.B_ImprimeDocumento->Enabled());
    EXPECT_EQ(Value("SELECT ID_MODELO_DOCUMENTO FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO"
                    " WHERE ID_ORDEM_VENDA = 2653"),
              "4022");
    // 4022 is now listed, so the earlier 4020,4021,4022,4900 loses just that code.
    EXPECT_EQ(Modelos(d), "4020,4021,4900");
    // Deleting is written at once too, with no further call, and emptying the list disables the
    // print button again.
    q.Delete();
    EXPECT_FALSE(d.B_ImprimeDocumento->Enabled());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO"
                    " WHERE ID_ORDEM_VENDA = 2653"),
              "0");
  });
  Abre(4020, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabDocumento);
    db::TQuery& q = *d.Q_OrdemVendaDocumento;
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("MODELO").AsString(), "Certificado de Origem");
    EXPECT_EQ(q.FieldByName("TIPO").AsString(), "Relatório");
    EXPECT_TRUE(d.B_ImprimeDocumento->Enabled());
    // The order already lists 4020 and 4021, which leaves 4022 and 4900 of the four models.
    EXPECT_EQ(Modelos(d), "4022,4900");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The first document row of an order, as a user (or a UI script) makes it
// with the keyboard: "Inclui Item", a click on the new row's "Código", F3
// for the model search, and Down off the row, which writes it.
TEST_F(DocumentosTest, AFirstDocumentRowIsFoundByF3AndWrittenWhenDownLeavesIt) {
  Abre(2653, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabDocumento);
    d.B_AdicionaDocumento->Click();
    d.cxGridDocumento->UserPick("DTVDocumento focus Código");
    // Queued before the key is pressed, because the search form opens and closes inside PressKey.
    // The text "aviso" finds "Aviso de Embarque", model 4900, despite the different case.
    driver_.ExpectForm("F_PesquisaGlobal5").Type("Word_Search", "aviso").Key("Enter");
    d.PressKey(vcl::VK_F3);
    db::TQuery& q = *d.Q_OrdemVendaDocumento;
    // The search fills the name and the type but does not post: the row is still being inserted.
    EXPECT_EQ(q.State(), db::dsInsert);
    EXPECT_EQ(q.FieldByName("MODELO").AsString() + "|" + q.FieldByName("TIPO").AsString(),
              "Aviso de Embarque|Relatório");
    // No Post is called here; moving off the row is what stores it, hence the change from insert
    // to browse.
    d.PressKey(vcl::VK_DOWN);
    EXPECT_EQ(q.State(), db::dsBrowse);
    EXPECT_EQ(Value("SELECT ID_MODELO_DOCUMENTO FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO"
                    " WHERE ID_ORDEM_VENDA = 2653"),
              "4900");
    EXPECT_TRUE(d.B_ImprimeDocumento->Enabled());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DocumentosTest, PicturesAndAttachedDocumentsOpenFromTheAttachmentFolderOnly) {
  // Gives picture 4021 a stored name with folder parts before the detail loads it. Opening it must
  // drop them and write x.jpg inside the attachment folder.
  Exec(
      "UPDATE NAVIR_VEN.ORDEM_VENDA_ANEXO SET NOME_ARQUIVO = '../../x.jpg'"
      " WHERE ID_ORDEM_VENDA_ANEXO = 4021");
  Abre(4020, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabProdutos);
    db::TQuery& anexos = *d.Q_Anexos;
    ASSERT_TRUE(anexos.Active());
    EXPECT_EQ(anexos.RecordCount(), 2);
    const fs::path pasta = d.PastaAnexos;
    // Exactly the owner's read, write and search rights, with none for the group or others.
    EXPECT_EQ(fs::status(pasta).permissions(), fs::perms::owner_all);
    d.SpeedButton5->Click();
    d.SpeedButton5->Click();  // the second replaces the first
    EXPECT_EQ(Le(pasta / "foto_4020.jpg"), "foto 4020");
    // The button acts on the current row, so moving on makes the next click open picture 4021.
    anexos.Next();
    d.SpeedButton5->Click();
    EXPECT_EQ(Le(pasta / "x.jpg"), "planta 4021");
    d.AtivaAba(d.TabDocsAnexos);
    ASSERT_TRUE(d.qryDocsAnexos->Active());
    d.AbreDocumentoAnexo();
    EXPECT_EQ(Le(pasta / "contrato_4020.pdf"), "contrato 4020");
    // The fake opener appends a line for each argument it receives, so the picture opened twice
    // appears twice, and the order of the lines is the order of the clicks.
    EXPECT_EQ(Aberto(), (pasta / "foto_4020.jpg").string() + "\n" +
                            (pasta / "foto_4020.jpg").string() + "\n" + (pasta / "x.jpg").string() +
                            "\n" + (pasta / "contrato_4020.pdf").string() + "\n");
    // A failing opener shows nothing.
    std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
    // The script was rewritten in place, which keeps its execute permission, so it does run and
    // returns 3. That no message follows is checked by the empty errors_ at the end.
    d.AbreDocumentoAnexo();
    // The products tab posted the order into the list's cache.
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DocumentosTest, APictureRowSavesTheOrderFirstAndTakesOnlyBitmapsAndJpegs) {
  // The two names differ in how the extension is written: the mixed-case "Jpg" is refused below,
  // while the upper-case "JPG" is accepted.
  std::ofstream(dir_ / "foto.Jpg", std::ios::binary) << "mixed";
  // The explicit length keeps the zero byte and what follows it: J, P, G, zero and X make 5 bytes,
  // where a plain literal would stop at 3. The stored length is compared with 5 below.
  std::ofstream(dir_ / "Carga.JPG", std::ios::binary) << std::string("JPG\0X", 5);
  Abre(4020, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabProdutos);
    // Left unposted on purpose, so that finding the text in the database after Append shows that
    // adding a picture saved the order.
    F("DESCRICAO").SetAsString("Dianteiro com fotos");
    db::TQuery& anexos = *d.Q_Anexos;
    anexos.Append();
    // The order was saved before the row and is back in edit.
    EXPECT_EQ(Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 4020"),
              "Dianteiro com fotos");
    EXPECT_EQ(T().State(), db::dsEdit);
    EXPECT_EQ(anexos.FieldByName("ID_ORDEM_VENDA_ANEXO").AsString(), "5000");
    EXPECT_EQ(anexos.FieldByName("ID_ORDEM_VENDA").AsString(), "4020");
    anexos.FieldByName("DESCRICAO").SetAsString("Carga");
    driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile((dir_ / "foto.Jpg").string());
    driver_.ExpectDialog(DialogKind::Error, " Tipo de Arquivo inválido! ");
    d.EscolheAnexo();
    // A refused file leaves the row in insert with its description, so the user can choose again;
    // cancelling the dialog below does the same.
    EXPECT_EQ(anexos.State(), db::dsInsert);
    driver_.ExpectDialog(DialogKind::OpenFile, "").Answer(vcl::mrCancel);
    d.EscolheAnexo();
    EXPECT_EQ(anexos.State(), db::dsInsert);
    driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile((dir_ / "Carga.JPG").string());
    d.EscolheAnexo();
    // An accepted file stores the row and puts it back in edit, so the state moves from insert to
    // edit with nothing pending.
    EXPECT_EQ(anexos.State(), db::dsEdit);
    EXPECT_FALSE(anexos.UpdatesPending());
    EXPECT_EQ(SessaoTest::Linha("SELECT ID_ORDEM_VENDA, DESCRICAO, NOME_ARQUIVO,"
                                " DBMS_LOB.GETLENGTH(ARQUIVO) FROM NAVIR_VEN.ORDEM_VENDA_ANEXO"
                                " WHERE ID_ORDEM_VENDA_ANEXO = 5000"),
              "4020|Carga|Carga.JPG|5|");
    // Ends only the edit that followed the save; picture 5000 stays stored. First then moves to
    // picture 4020, which Delete removes from the database.
    anexos.Cancel();
    anexos.First();
    anexos.Delete();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA_ANEXO"
                    " = 4020"),
              "0");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DocumentosTest, AnAttachedDocumentNeedsAFileAndIsSavedWithItThroughTheDialog) {
  const fs::path arquivo = dir_ / "Laudo.pdf";
  std::ofstream(arquivo, std::ios::binary) << "laudo";
  Abre(4020, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabDocsAnexos);
    auto& dialogo = *d.dlgDocsAnexos.Get();
    // The whole dialog is scripted before it opens, since the click on btnAdicionarDoc further
    // down returns only once it closes. Each Run queues the message or file that the step after it
    // will meet.
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheDocsAnexos")
        .Run([&](vcl::TCustomForm&) {
          d.qryDocsAnexos->FieldByName("OBSERVACAO").SetAsString("Laudo");
          driver_.ExpectDialog(DialogKind::Error,
                               "É necessário anexar um arquivo! Por favor verifique!");
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) {
          // Only the demo's document is there: the refused save wrote nothing, and the dialog
          // stays open for another try.
          EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO"), "1");
          driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile(arquivo.string());
          // Choosing the file stores the row immediately, observation included: the query below
          // finds it as 5000 before B_Grava is clicked a second time.
          dialogo.btnAnexarDocumento->Click();
          EXPECT_EQ(SessaoTest::Linha("SELECT ID_ORDEM_VENDA, NOME_ARQUIVO, OBSERVACAO,"
                                      " UTL_RAW.CAST_TO_VARCHAR2(ANEXO)"
                                      " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO"
                                      " WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = 5000"),
                    "4020|Laudo.pdf|Laudo|laudo|");
        })
        .Click("B_Grava");
    d.btnAdicionarDoc->Click();
    EXPECT_EQ(d.qryDocsAnexos->RecordCount(), 2);
    EXPECT_FALSE(d.qryDocsAnexos->UpdatesPending());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The three grids: pictures added by "Inclui Anexo" and the new row's
// button, the selected ones deleted by "Exclui Anexo"; a document row added
// by its button, its model found by F3 on "Código", the selected rows
// deleted from the menu; an attached document opened by a click on its name
// and changed by a double click, keeping its file.
TEST_F(DocumentosTest, TheGridsAddFindDeleteAndOpenTheOrdersFiles) {
  std::ofstream(dir_ / "carga.jpg", std::ios::binary) << "carga";
  Abre(4020, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabProdutos);
    vcl::TcxGridDBTableView& anexos = *d.DTVAnexos;
    EXPECT_EQ(anexos.NewItemRowInfoText(), "Clique aqui para incluir um novo anexo");
    vcl::TcxGridDBColumn* nome = anexos.GetColumnByFieldName("NOME_ARQUIVO");
    EXPECT_FALSE(anexos.UserEditValue(nome, "x.jpg"));  // chosen only
    // A plain click selects the first row and the Ctrl click adds the second, giving the two
    // records that the delete button works on.
    anexos.UserCellClick(0, anexos.GetColumnByFieldName("DESCRICAO"));
    anexos.UserCellClick(1, nome, vcl::TShiftState::Ctrl);
    ASSERT_EQ(anexos.SelectedRecordCount(), 2);
    // One confirmation covers the whole selection. "No" keeps both pictures, and "Yes" on the next
    // click removes both.
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
    d.SpeedButton7->Click();
    EXPECT_EQ(d.Q_Anexos->RecordCount(), 2);
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    d.SpeedButton7->Click();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA = 4020"),
              "0");
    d.SpeedButton6->Click();
    EXPECT_EQ(d.Q_Anexos->State(), db::dsInsert);
    driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile((dir_ / "carga.jpg").string());
    EXPECT_TRUE(anexos.UserNewItemRowButtonClick(nome));
    EXPECT_EQ(SessaoTest::Linha("SELECT ID_ORDEM_VENDA, NOME_ARQUIVO,"
                                " UTL_RAW.CAST_TO_VARCHAR2(ARQUIVO)"
                                " FROM NAVIR_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA = 4020"),
              "4020|carga.jpg|carga|");
    // The picture is already stored; this leaves the edit state that follows a chosen file before
    // the tab changes.
    d.Q_Anexos->Cancel();

    d.AtivaAba(d.TabDocumento);
    vcl::TcxGridDBTableView& docs = *d.DTVDocumento;
    vcl::TcxGridDBColumn* codigo = docs.GetColumnByFieldName("ID_MODELO_DOCUMENTO");
    EXPECT_FALSE(docs.UserEditValue(docs.GetColumnByFieldName("MODELO"), "x"));
    d.B_AdicionaDocumento->Click();
    ASSERT_EQ(d.Q_OrdemVendaDocumento->State(), db::dsInsert);
    // F3 searches for the focused column, so "Código" has to have the focus before the key is
    // sent.
    docs.SetFocusedColumn(codigo);
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(), "4022=Fatura Comercial,4900=Aviso de Embarque");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Modelo");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    // KeyDown takes the key by reference, as VCL key handlers do, so it needs a variable rather
    // than the constant.
    vcl::Word f3 = vcl::VK_F3;
    d.cxGridDocumento->KeyDown(f3, vcl::TShiftState::None);
    EXPECT_EQ(d.Q_OrdemVendaDocumento->FieldByName("MODELO").AsString() + "|" +
                  d.Q_OrdemVendaDocumento->FieldByName("TIPO").AsString(),
              "Fatura Comercial|Relatório");
    d.Q_OrdemVendaDocumento->Post();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO"
                    " WHERE ID_ORDEM_VENDA = 4020"),
              "3");
    // Picks the first and third of three rows, 4020 and 4022, skipping the one between. Only 4021
    // may remain, which shows that the deletion follows the selection and not a range.
    docs.UserCellClick(0, codigo);
    docs.UserCellClick(2, codigo, vcl::TShiftState::Ctrl);
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    d.ExcluiDocumento1->Click();
    EXPECT_EQ(Value("SELECT LISTAGG(ID_MODELO_DOCUMENTO, ',') WITHIN GROUP (ORDER BY 1)"
                    " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 4020"),
              "4021");
    EXPECT_TRUE(d.B_ImprimeDocumento->Enabled());
    EXPECT_EQ(d.ImprimeDocumento1->Caption(), "Imprime Documento");

    d.AtivaAba(d.TabDocsAnexos);
    vcl::TcxGridDBTableView& anexados = *d.DTVDocsAnexos;
    // The observation cannot be edited in the grid; it is changed through the dialog that a double
    // click opens.
    EXPECT_FALSE(anexados.CanEdit(anexados.GetColumnByFieldName("OBSERVACAO")));
    anexados.UserCellClick(0, anexados.GetColumnByFieldName("NOME_ARQUIVO"));
    EXPECT_EQ(Aberto(), (fs::path(d.PastaAnexos) / "contrato_4020.pdf").string() + "\n");
    auto& dialogo = *d.dlgDocsAnexos.Get();
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheDocsAnexos")
        .Run([&](vcl::TCustomForm&) {
          // For a document already stored the file cannot be replaced, so only the observation
          // changes and the bytes read back at the end are still "contrato 4020".
          EXPECT_FALSE(dialogo.btnAnexarDocumento->Enabled());
          d.qryDocsAnexos->FieldByName("OBSERVACAO").SetAsString("Contrato assinado");
        })
        .Click("B_Grava");
    anexados.UserCellDblClick(0, anexados.GetColumnByFieldName("OBSERVACAO"));
    EXPECT_EQ(SessaoTest::Linha("SELECT NOME_ARQUIVO, OBSERVACAO, UTL_RAW.CAST_TO_VARCHAR2(ANEXO)"
                                " FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO"
                                " WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = 4020"),
              "contrato_4020.pdf|Contrato assinado|contrato 4020|");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
