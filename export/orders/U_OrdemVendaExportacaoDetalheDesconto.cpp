#include "U_OrdemVendaExportacaoDetalheDesconto.h"

#include <span>
#include <string>

#include "Controles.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "rtl/text.h"

namespace {

db::TField& Campo(db::TDataSource& fonte, const char* nome) {
  return fonte.DataSet()->FieldByName(nome);
}

// The dialog's controls on the form, between its two search buttons; the
// currency symbols come from the order row.
using T = framework::TipoControle;
const framework::Controle kInvoice[] = {
    {"", T::Edit, "DBEdit1", "NUMERO_INVOICE", "Invoice"},
};
const framework::Controle kTitulo[] = {
    {"", T::Edit, "DBEdit2", "NUMERO_TITULO", "Título"},
};
const framework::Controle kValores[] = {
    {"", T::Edit, "DBEdit3", "VALOR", "Valor"},
    {.lugar = "",
     .tipo = T::Text,
     .nome = "dtCifraMoeda",
     .campo = "CIFRA_MOEDA",
     .fonte = "Ordem"},
    {"", T::Edit, "edtDataCambio", "DATA_TAXA_CAMBIO", "Câmbio"},
    {"", T::Edit, "DBEdit4", "VALOR_TAXA_CAMBIO"},
    {"", T::Edit, "edtValorNacional", "VALOR_MOEDA_NACIONAL", "Valor Nacional"},
    {.lugar = "",
     .tipo = T::Text,
     .nome = "dtCifraMoedaNacional",
     .campo = "CIFRA_MOEDA_NACIONAL",
     .fonte = "Ordem"},
    {"", T::Memo, "memMotivo", "MOTIVO", "Motivo"},
};

}  // namespace

TF_OrdemVendaExportacaoDetalheDesconto::TF_OrdemVendaExportacaoDetalheDesconto(
    db::TDataSource& desconto, db::TDataSource& ordem)
    : Desconto(desconto), Ordem(ordem) {
  using Form = TF_OrdemVendaExportacaoDetalheDesconto;
  SetCaption("Detalhes Desconto");
  const framework::Fontes fontes = {{"Ordem", &Ordem}};
  auto cria = [&](std::span<const framework::Controle> linhas) {
    return framework::CriaControles(*this, &Desconto, linhas, fontes);
  };
  auto botao = [&](const char* nome, void (Form::*h)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(this);
    b->OnClick = [this, h](vcl::TObject* s) { (this->*h)(s); };
    return b;
  };
  cria(kInvoice).Liga(DBEdit1, "DBEdit1");
  b_invoice = botao("b_invoice", &Form::b_invoiceClick);
  cria(kTitulo).Liga(DBEdit2, "DBEdit2");
  b_titulo = botao("b_titulo", &Form::b_tituloClick);
  const framework::Controles c = cria(kValores);
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(edtDataCambio, "edtDataCambio");
  c.Liga(DBEdit4, "DBEdit4");
  c.Liga(edtValorNacional, "edtValorNacional");
  c.Liga(memMotivo, "memMotivo");
  edtValorNacional->SetReadOnly(true);
  DBEdit3->OnExit = [this](vcl::TObject*) { ValorMoedaNacional(); };
  DBEdit4->OnExit = DBEdit3->OnExit;
  SetKeyPreview(true);
  OnKeyDown = [this](vcl::TObject* s, vcl::Word& k, vcl::TShiftState sh) { FormKeyDown(s, k, sh); };
  FirstTabField = DBEdit1;
}

void TF_OrdemVendaExportacaoDetalheDesconto::ValorMoedaNacional() {
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() != db::dsEdit && ds.State() != db::dsInsert) return;
  ds.FieldByName("VALOR_MOEDA_NACIONAL")
      .SetAsFloat(ds.FieldByName("VALOR").AsFloat() *
                  ds.FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
}

void TF_OrdemVendaExportacaoDetalheDesconto::FormKeyDown(vcl::TObject*, vcl::Word& Key,
                                                         vcl::TShiftState) {
  if (Key != vcl::VK_F3) return;
  vcl::TWinControl* ativo = ActiveControl();
  vcl::TSpeedButton* botao = ativo == DBEdit1 ? b_invoice : ativo == DBEdit2 ? b_titulo : nullptr;
  if (botao != nullptr && botao->Enabled()) botao->Click();
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_invoiceClick(vcl::TObject*) {
  FocaControle(DBEdit1);
  // The order's invoices, its key bound.
  const char* const sql =
      "SELECT NUMERO_INVOICE \"Invoice\", NUMERO_RESERVA \"Reserva\", NOME_NAVIO \"Navio\",\n"
      "       NUMERO_BL \"No. BL\"\n"
      "  FROM NAVIR_VEN.INVOICE\n"
      " WHERE ID_ORDEM_VENDA = :id_ordem_venda";
  db::TParams valores;
  valores.CreateParam(db::ftFloat, "id_ordem_venda", db::ptInput)
      .SetValue(Campo(Ordem, "ID_ORDEM_VENDA").Value());
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, valores, 1, 2, 3, pgStyle::pgWordSearch, "");
  if (v.IsNull()) return;
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() == db::dsBrowse) ds.Edit();
  ds.FieldByName("NUMERO_INVOICE").SetValue(v);
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_tituloClick(vcl::TObject*) {
  FocaControle(DBEdit2);
  // The order's key and the invoice number bound.
  const char* const sql =
      "SELECT T.NUMERO_TITULO \"Número\", T.DATA_EMISSAO \"Emissão\",\n"
      "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\"\n"
      "  FROM NAVIR_FIN.TITULO_RECEBER T, NAVIR_FIN.RELACIONAMENTO_TITULO_RECEBER R,\n"
      "       NAVIR_VEN.CONTAINER C, NAVIR_VEN.INVOICE I\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND C.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
      "   AND I.ID_INVOICE = C.ID_INVOICE\n"
      "   AND I.ID_ORDEM_VENDA = :id_ordem_venda\n"
      "   AND I.NUMERO_INVOICE = :numero_invoice";
  db::TParams valores;
  valores.CreateParam(db::ftFloat, "id_ordem_venda", db::ptInput)
      .SetValue(Campo(Ordem, "ID_ORDEM_VENDA").Value());
  valores.CreateParam(db::ftString, "numero_invoice", db::ptInput)
      .SetAsString(Campo(Desconto, "NUMERO_INVOICE").AsString());
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, valores, 1, 2, 3, pgStyle::pgWordSearch, "");
  if (v.IsNull()) return;
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() == db::dsBrowse) ds.Edit();
  ds.FieldByName("NUMERO_TITULO").SetValue(v);
}
