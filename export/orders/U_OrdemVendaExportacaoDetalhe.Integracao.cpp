// The order's trade-compliance queue on the detail form: the queue dataset
// (the order's latest row of NAVIR_VEN.INTEGRACAO_OSGT), its status texts in
// the top panel and their colours, the export-type box of the sale tab, the
// "Integrar OSGT" button that queues the order's inclusion and the update
// row that saving an integrated order queues. A queue row is written at
// once when it is posted, outside the order's own save.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include "Controles.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "detail/comum.h"
#include "detail/registro.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format_settings.h"
#include "vcl/dialogs.h"

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

using T = framework::TipoControle;

namespace texto {
constexpr const char* kIntegrar = "Integrar OSGT";
constexpr const char* kInformeTipo = "Informe o tipo exportação!";
constexpr const char* kPendente = "PENDENTE";
constexpr const char* kRealizada = "REALIZADA";
constexpr const char* kErro = "ERRO";
constexpr const char* kInclusao = "INCLUSÃO";
constexpr const char* kAtualizacao = "ATUALIZAÇÃO";
}  // namespace texto

// The order's most recent queue row: the latest DATA_TRANSACAO, and of rows
// queued in the same second the larger key. TIPO and STATUS are the stored
// codes, TIPO_TRANSACAO and STATUS_INTEGRACAO their texts.
const char* const kIntegracaoSQL =
    "SELECT Q.ID_INTEGRACAO_OSGT, Q.CHAVE, Q.DATA_TRANSACAO, Q.TABELA,\n"
    "       Q.TIPO_TRANSACAO TIPO, Q.STATUS_INTEGRACAO STATUS,\n"
    "       DECODE(Q.TIPO_TRANSACAO, 'I', 'INCLUSÃO', 'U', 'ATUALIZAÇÃO', 'D', 'REMOÇÃO')"
    " TIPO_TRANSACAO,\n"
    "       DECODE(Q.STATUS_INTEGRACAO, 'P', 'PENDENTE', 'I', 'REALIZADA', 'E', 'ERRO')"
    " STATUS_INTEGRACAO,\n"
    "       Q.CODIGO_EMPRESA, Q.USUARIO\n"
    "  FROM NAVIR_VEN.INTEGRACAO_OSGT Q\n"
    " WHERE Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = :chave AND Q.CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND Q.ID_INTEGRACAO_OSGT = (SELECT MAX(Q2.ID_INTEGRACAO_OSGT)\n"
    "         FROM NAVIR_VEN.INTEGRACAO_OSGT Q2\n"
    "        WHERE Q2.TABELA = 'ORDEM_VENDA' AND Q2.CHAVE = Q.CHAVE\n"
    "          AND Q2.CODIGO_EMPRESA = Q.CODIGO_EMPRESA\n"
    "          AND Q2.DATA_TRANSACAO = (SELECT MAX(Q3.DATA_TRANSACAO)\n"
    "                FROM NAVIR_VEN.INTEGRACAO_OSGT Q3\n"
    "               WHERE Q3.TABELA = 'ORDEM_VENDA' AND Q3.CHAVE = Q.CHAVE\n"
    "                 AND Q3.CODIGO_EMPRESA = Q.CODIGO_EMPRESA))";

// A new row's two text fields carry the codes, which the insert writes into
// the columns of those names.
const char* const kIntegracaoInsertSQL =
    "INSERT INTO NAVIR_VEN.INTEGRACAO_OSGT (ID_INTEGRACAO_OSGT, CHAVE, DATA_TRANSACAO, TABELA,\n"
    "  TIPO_TRANSACAO, STATUS_INTEGRACAO, CODIGO_EMPRESA, USUARIO)\n"
    "VALUES (:ID_INTEGRACAO_OSGT, :CHAVE, :DATA_TRANSACAO, :TABELA,\n"
    "  :TIPO_TRANSACAO, :STATUS_INTEGRACAO, :CODIGO_EMPRESA, :USUARIO)";
const char* const kIntegracaoDeleteSQL =
    "DELETE FROM NAVIR_VEN.INTEGRACAO_OSGT\n"
    " WHERE ID_INTEGRACAO_OSGT = :OLD_ID_INTEGRACAO_OSGT";

// A pending update of the order, of any company.
const char* const kVerificaFilaSQL =
    "SELECT ID_INTEGRACAO_OSGT FROM NAVIR_VEN.INTEGRACAO_OSGT\n"
    " WHERE TABELA = 'ORDEM_VENDA' AND TIPO_TRANSACAO = 'U' AND STATUS_INTEGRACAO = 'P'\n"
    "   AND CHAVE = :chave";

const char* const kTipoExportacaoSQL =
    "SELECT COD_TP_EXPORTACAO, DESC_TP_EXPORTACAO\n"
    "  FROM NAVIR_VEN.V_TIPO_EXPORTACAO_OSGT\n"
    " ORDER BY COD_TP_EXPORTACAO";

const framework::Controle kIntegracao[] = {
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dbIntegracao",
     .campo = "STATUS_INTEGRACAO",
     .legenda = "Integração",
     .fonte = "DS_Integracao_OSGT"},
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dbOperacao",
     .campo = "TIPO_TRANSACAO",
     .legenda = "Operação",
     .fonte = "DS_Integracao_OSGT"},
    {.lugar = "TabDados",
     .tipo = T::Lookup,
     .nome = "dbTipoExportacao",
     .campo = "TIPO_EXPORTACAO_OSGT",
     .legenda = "Tipo Exportação",
     .lista = "DS_TipoExportacao",
     .chave = "COD_TP_EXPORTACAO",
     .mostra = "DESC_TP_EXPORTACAO"},
};

bool Um(const rtl::Variant& v) { return !v.IsNull() && v.AsDouble() == 1; }

// Now, cut to whole seconds.
rtl::TDateTime AgoraEmSegundos() {
  const rtl::TFormatSettings formato;
  return rtl::StrToDateTime(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now(), formato),
                            formato);
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::CriaIntegracao() {
  Q_Integracao_OSGT = Consulta("Q_Integracao_OSGT", kIntegracaoSQL);
  Q_Integracao_OSGT->SetCachedUpdates(true);
  // Until the list names an order, the dataset reads no row.
  Q_Integracao_OSGT->ParamByName("chave").Clear();
  Q_Integracao_OSGT->ParamByName("codigo_empresa").Clear();
  upd_Integracao_OSGT = std::make_unique<db::TUpdateSQL>();
  upd_Integracao_OSGT->SetName("upd_Integracao_OSGT");
  upd_Integracao_OSGT->InsertSQL().SetText(kIntegracaoInsertSQL);
  upd_Integracao_OSGT->DeleteSQL().SetText(kIntegracaoDeleteSQL);
  Q_Integracao_OSGT->SetUpdateObject(upd_Integracao_OSGT.get());
  DS_Integracao_OSGT = std::make_unique<db::TDataSource>();
  DS_Integracao_OSGT->SetDataSet(Q_Integracao_OSGT.get());
  Q_Integracao_OSGT->AfterOpen = [this](db::TDataSet& ds) { Q_Integracao_OSGTAfterOpen(ds); };
  Q_Integracao_OSGT->AfterInsert = [this](db::TDataSet& ds) { Q_Integracao_OSGTAfterInsert(ds); };
  Q_Integracao_OSGT->AfterPost = [this](db::TDataSet& ds) { Q_Integracao_OSGTAfterPost(ds); };
  Q_VerificaIntegracaoFila = Consulta("Q_VerificaIntegracaoFila", kVerificaFilaSQL);
  Q_TipoExportacao = Consulta("Q_TipoExportacao", kTipoExportacaoSQL);
  DS_TipoExportacao = std::make_unique<db::TDataSource>();
  DS_TipoExportacao->SetDataSet(Q_TipoExportacao.get());

  const framework::Controles c =
      framework::CriaControles(*this, Lista.DS_MainTable.get(), kIntegracao,
                               {{"DS_Integracao_OSGT", DS_Integracao_OSGT.get()},
                                {"DS_TipoExportacao", DS_TipoExportacao.get()}});
  c.Liga(dbIntegracao, "dbIntegracao");
  c.Liga(dbOperacao, "dbOperacao");
  c.Liga(dbTipoExportacao, "dbTipoExportacao");
  lbIntegracao = c.Legenda("dbIntegracao");
  lbOperacao = c.Legenda("dbOperacao");
  lbTipoExportacao = c.Legenda("dbTipoExportacao");
  B_Integrar_OSGT = framework::detail::CriaBotao(
      *this, ToolBar1, "B_Integrar_OSGT", texto::kIntegrar, texto::kIntegrar,
      [this](vcl::TObject* s) { B_Integrar_OSGTClick(s); });
}

void TF_OrdemVendaExportacaoDetalhe::AbreIntegracao(const rtl::Variant& Chave,
                                                    const rtl::Variant& CodigoEmpresa) {
  Q_Integracao_OSGT->Close();
  Q_Integracao_OSGT->ParamByName("chave").SetValue(Chave);
  Q_Integracao_OSGT->ParamByName("codigo_empresa").SetValue(CodigoEmpresa);
  Q_Integracao_OSGT->Open();
}

void TF_OrdemVendaExportacaoDetalhe::ReabreIntegracao() {
  Q_Integracao_OSGT->Close();
  Q_Integracao_OSGT->Open();
}

void TF_OrdemVendaExportacaoDetalhe::ControlesIntegracao() {
  const bool integra = Um(ParametroExp("UTILIZA_INTEGRACAO_OSGT"));
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
           B_Integrar_OSGT, lbIntegracao, dbIntegracao, lbOperacao, dbOperacao, lbTipoExportacao,
           dbTipoExportacao}) {
    c->SetVisible(integra);
  }
  const bool edita_invoice = !integra || Um(ParametroExp("OSGT_PERMITE_EDITAR_INVOICE"));
  b_adiciona->SetEnabled(edita_invoice);
  b_exclui->SetEnabled(edita_invoice);
  Adiciona1->SetEnabled(edita_invoice);
  Exclui1->SetEnabled(edita_invoice);
  if (integra) {
    Q_TipoExportacao->Close();
    Q_TipoExportacao->Open();
    dbTipoExportacao->SetEnabled(true);
    db::TQuery& ordem = *Lista.MainTable;
    if (EmEdicao(ordem)) {
      if (F("TIPO_EXPORTACAO_OSGT").IsNull()) F("TIPO_EXPORTACAO_OSGT").SetAsString("01");
      const rtl::Variant chave = Q_Integracao_OSGT->Active() && !Q_Integracao_OSGT->IsEmpty()
                                     ? Q_Integracao_OSGT->FieldByName("CHAVE").Value()
                                     : rtl::Variant();
      B_Integrar_OSGT->SetEnabled(chave.IsNull() ||
                                  chave.AsDouble() != F("ID_ORDEM_VENDA").AsFloat());
    }
  }
  if (Inserindo()) {
    dbIntegracao->SetCaption("");
    dbOperacao->SetCaption("");
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_Integracao_OSGTAfterOpen(db::TDataSet& DataSet) {
  const std::string status = DataSet.FieldByName("STATUS_INTEGRACAO").AsString();
  if (status == texto::kPendente) {
    dbIntegracao->SetFontColor(vcl::clNavy);
  } else if (status == texto::kRealizada) {
    dbIntegracao->SetFontColor(vcl::clGreen);
  } else if (status == texto::kErro) {
    dbIntegracao->SetFontColor(vcl::clRed);
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_Integracao_OSGTAfterInsert(db::TDataSet& DataSet) {
  try {
    DataSet.FieldByName("ID_INTEGRACAO_OSGT")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_INTEGRACAO_OSGT"));
    DataSet.FieldByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
    DataSet.FieldByName("DATA_TRANSACAO").SetAsDateTime(AgoraEmSegundos().Value());
    DataSet.FieldByName("USUARIO").SetAsString(UsuarioBanco());
    DataSet.FieldByName("TABELA").SetAsString("ORDEM_VENDA");
    DataSet.FieldByName("CHAVE").SetValue(F("ID_ORDEM_VENDA").Value());
    // The codes also in their own fields, which the insert does not write.
    for (const char* campo : {"TIPO_TRANSACAO", "TIPO"})
      DataSet.FieldByName(campo).SetAsString("I");
    for (const char* campo : {"STATUS_INTEGRACAO", "STATUS"}) {
      DataSet.FieldByName(campo).SetAsString("P");
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // what() is an rtl::Exception's Message().
    vcl::MessageDlg(e.what(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    DataSet.Cancel();
    rtl::Abort();
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_Integracao_OSGTAfterPost(db::TDataSet&) {
  GravaImediato(*Q_Integracao_OSGT);
  // Read back as the queue holds it: the texts show the words of the codes
  // the row was written with, in the status's colour.
  AbreIntegracao(F("ID_ORDEM_VENDA").Value(), F("CODIGO_EMPRESA").Value());
}

bool TF_OrdemVendaExportacaoDetalhe::SemAtualizacaoPendente(const rtl::Variant& IdOrdemVenda) {
  Q_VerificaIntegracaoFila->Close();
  Q_VerificaIntegracaoFila->ParamByName("chave").SetValue(IdOrdemVenda);
  Q_VerificaIntegracaoFila->Open();
  return Q_VerificaIntegracaoFila->IsEmpty();
}

void TF_OrdemVendaExportacaoDetalhe::NovaLinhaIntegracao(const char* Tipo) {
  if (!Q_Integracao_OSGT->Active()) {
    AbreIntegracao(F("ID_ORDEM_VENDA").Value(), F("CODIGO_EMPRESA").Value());
  }
  Q_Integracao_OSGT->Insert();
  for (const char* campo : {"TIPO_TRANSACAO", "TIPO"}) {
    Q_Integracao_OSGT->FieldByName(campo).SetAsString(Tipo);
  }
  Q_Integracao_OSGT->Post();
}

void TF_OrdemVendaExportacaoDetalhe::B_Integrar_OSGTClick(vcl::TObject*) {
  if (dbTipoExportacao->KeyValue().IsNull() || dbTipoExportacao->KeyValue().AsString().empty()) {
    vcl::MessageDlg(texto::kInformeTipo, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    dbIntegracao->SetCaption("");
    dbOperacao->SetCaption("");
    FocaControle(dbTipoExportacao);
    return;
  }
  Grava();
  Lista.MainTable->Edit();
  NovaLinhaIntegracao("I");
  B_Integrar_OSGT->SetEnabled(false);
}

void TF_OrdemVendaExportacaoDetalhe::FilaAtualizacao() {
  if (Lista.MainTable->State() != db::dsEdit) return;
  db::TQuery& fila = *Q_Integracao_OSGT;
  if (!fila.Active() || fila.IsEmpty() || EmEdicao(fila)) return;
  const db::TField& chave = fila.FieldByName("CHAVE");
  const std::string tipo = fila.FieldByName("TIPO_TRANSACAO").AsString();
  if (chave.IsNull() || chave.AsFloat() != F("ID_ORDEM_VENDA").AsFloat() ||
      fila.FieldByName("TABELA").AsString() != "ORDEM_VENDA" ||
      (tipo != texto::kInclusao && tipo != texto::kAtualizacao) ||
      fila.FieldByName("STATUS_INTEGRACAO").AsString() != texto::kRealizada ||
      !SemAtualizacaoPendente(F("ID_ORDEM_VENDA").Value())) {
    return;
  }
  NovaLinhaIntegracao("U");
}
