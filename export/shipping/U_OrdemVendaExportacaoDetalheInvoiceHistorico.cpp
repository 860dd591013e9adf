/*
 * Edits one history entry through the data source it is given and keeps the status description in
 * step with the status code. The constructor builds the bound controls from a table, then
 * registers the status search, whose exit callback runs edtSituacaoExit. That handler looks the
 * description up in the database and writes it into the same row, so code and text change
 * together.
 */
#include "U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"

#include <string>

#include "Controles.h"
#include "U_NAVIR.h"

namespace {

using T = framework::TipoControle;
using Form = TF_OrdemVendaExportacaoDetalheInvoiceHistorico;

const framework::Controle kControles[] = {
    {"", T::Date, "edtData", "DATA", "Data"},
    {"", T::Memo, "memDescricao", "DESCRICAO", "Descrição", nullptr, nullptr, 256},
    {"", T::Edit, "edtSituacao", "ID_SITUACAO_INVOICE", "Situação", "DESCRICAO_SITUACAO"},
};

const char* const kSituacaoSQL =
    "SELECT /*PRG #8120*/ S.ID_SITUACAO_INVOICE \"Código\", S.DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.SITUACAO_INVOICE S";

}  // namespace

TF_OrdemVendaExportacaoDetalheInvoiceHistorico::TF_OrdemVendaExportacaoDetalheInvoiceHistorico(
    db::TDataSource& Historico)
    : historico_(Historico) {
  SetCaption("Histórico");
  const framework::Controles c = framework::CriaControles(*this, &historico_, kControles);
  c.Liga(edtData, "edtData");
  c.Liga(memDescricao, "memDescricao");
  c.Liga(edtSituacao, "edtSituacao");
  // The callback captures this form, so buscas_ must not outlive it; as a member it cannot.
  buscas_.Cria(*this, {{.edit = "edtSituacao",
                        .botao = "btnSituacao",
                        .sql = [] { return std::string(kSituacaoSQL); },
                        .saida = [this](vcl::TObject* s) { edtSituacaoExit(s); }}});
  btnSituacao = buscas_.Botao("edtSituacao");
  FirstTabField = edtData;
}

void Form::edtSituacaoExit(vcl::TObject*) {
  db::TDataSet& ds = *historico_.DataSet();
  // Writing a field needs a row in edit or insert state, so merely tabbing through a browsed entry
  // changes nothing.
  if (ds.State() != db::dsEdit && ds.State() != db::dsInsert) return;
  const db::TField& codigo = ds.FieldByName("ID_SITUACAO_INVOICE");
  // A null code skips the database lookup and falls to the Clear below, as an unknown code does.
  const rtl::Variant descricao =
      codigo.IsNull() ? rtl::Variant::Null()
                      : BuscaValor("NAVIR_VEN.SITUACAO_INVOICE", "/*PRG #8120*/ DESCRICAO",
                                   "ID_SITUACAO_INVOICE", codigo.Value());
  db::TField& f = ds.FieldByName("DESCRICAO_SITUACAO");
  if (descricao.IsNull() || descricao.IsEmpty()) {
    f.Clear();
  } else {
    f.SetValue(descricao);
  }
}

void Form::SomenteLeitura() {
  for (vcl::TControl* c :
       {static_cast<vcl::TControl*>(edtData), static_cast<vcl::TControl*>(edtSituacao),
        static_cast<vcl::TControl*>(btnSituacao), static_cast<vcl::TControl*>(memDescricao),
        static_cast<vcl::TControl*>(B_Novo), static_cast<vcl::TControl*>(B_Grava)}) {
    c->SetEnabled(false);
  }
  // The menus repeat the form's commands, so disabling the buttons alone would leave another way
  // in.
  for (vcl::TPopupMenu* menu : {PopupMenu1, PopupMenu2}) {
    menu->SetAutoPopup(false);
    for (int i = 0; i < menu->Items().Count(); ++i) menu->Items().Items(i)->SetEnabled(false);
  }
}
