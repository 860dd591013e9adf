#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"

#include <filesystem>

#include "Arquivos.h"
#include "Controles.h"
#include "rtl/exceptions.h"

namespace {

using T = framework::TipoControle;
const framework::Controle kControles[] = {
    {"", T::Edit, "edtArquivo", "NOME_ARQUIVO", "Nome Arquivo"},
    {"", T::Memo, "mmObservacao", "OBSERVACAO", "Observação"},
};

}  // namespace

TF_OrdemVendaExportacaoDetalheDocsAnexos::TF_OrdemVendaExportacaoDetalheDocsAnexos(
    db::TDataSource& docsAnexos)
    : DocsAnexos(docsAnexos) {
  SetCaption("Documentos Anexos");
  const framework::Controles c = framework::CriaControles(*this, &DocsAnexos, kControles, {});
  c.Liga(edtArquivo, "edtArquivo");
  c.Liga(mmObservacao, "mmObservacao");
  edtArquivo->SetReadOnly(true);
  mmObservacao->SetScrollBars(vcl::TScrollStyle::ssVertical);
  btnAnexarDocumento = vcl::Create<vcl::TSpeedButton>(*this, "btnAnexarDocumento");
  btnAnexarDocumento->SetParent(this);
  btnAnexarDocumento->SetHint("Anexar Documento");
  btnAnexarDocumento->OnClick = [this](vcl::TObject* s) { btnAnexarDocumentoClick(s); };
  opdDocAnexo = vcl::Create<vcl::TOpenDialog>(*this, "opdDocAnexo");
  opdDocAnexo->SetFilter("Todos os Arquivos (*.*)|*.*");
  qryInserirAnexo = std::make_unique<db::TQuery>();
  qryInserirAnexo->SetDatabaseName("Data_Base");
  qryInserirAnexo->SQL().SetText(
      "UPDATE NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO\n"
      "   SET ANEXO = :ANEXO\n"
      " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
      "   AND ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
  FirstTabField = mmObservacao;
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  btnAnexarDocumento->SetEnabled(MainTable == nullptr || MainTable->State() != db::dsEdit);
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::btnAnexarDocumentoClick(vcl::TObject*) {
  if (!btnAnexarDocumento->Enabled()) return;
  if (!opdDocAnexo->Execute()) return;
  const std::string arquivo = opdDocAnexo->FileName();
  if (!std::filesystem::is_regular_file(arquivo)) {
    MessageDlg("O arquivo não foi encontrado!", vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
  db::TDataSet& registro = *DocsAnexos.DataSet();
  if (registro.State() == db::dsBrowse) registro.Edit();
  registro.FieldByName("NOME_ARQUIVO")
      .SetAsString(std::filesystem::path(arquivo).filename().string());
  GravaAnexo();
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::GravaAnexo() {
  Grava();
  db::TDataSet& registro = *DocsAnexos.DataSet();
  registro.Edit();
  try {
    qryInserirAnexo->ParamByName("ANEXO").SetAsBlob(LeArquivo(opdDocAnexo->FileName()));
    qryInserirAnexo->ParamByName("ID_ORDEM_VENDA")
        .SetValue(registro.FieldByName("ID_ORDEM_VENDA").Value());
    qryInserirAnexo->ParamByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO")
        .SetValue(registro.FieldByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO").Value());
    qryInserirAnexo->ExecSQL();
  } catch (const std::exception& e) {
    MessageDlg(std::string("Erro ao anexar o documento. Erro: ") + e.what(),
               vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  }
}
