/*
 * Edits one discount of an export order and offers searches for its invoice and its title. The
 * constructor ties the controls to the discount row and registers each search under its edit's
 * name, which the click handlers use later. Leaving the amount or the rate recomputes the value in
 * national currency. The searches read their parameters from the current rows when they run, so
 * the title search follows the invoice number then in the discount.
 */
#include "U_OrdemVendaExportacaoDetalheDesconto.h"

#include <span>
#include <string>

#include "Controles.h"
#include "U_NAVIR.h"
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
    {"", T::Date, "edtDataCambio", "DATA_TAXA_CAMBIO", "Câmbio"},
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
  SetCaption("Detalhes Desconto");
  // The key must match the fonte text of the symbol rows in kValores; rows without one bind to
  // Desconto.
  const framework::Fontes fontes = {{"Ordem", &Ordem}};
  auto cria = [&](std::span<const framework::Controle> linhas) {
    return framework::CriaControles(*this, &Desconto, linhas, fontes);
  };
  // Each search button right after its edit; F3 in the edit searches.
  auto busca = [&](framework::Busca b, const char* edit, const char* botao) {
    // The search arrives with a field name in edit; the control's name replaces it here, and Botao
    // and Pesquisa look the search up by that name.
    b.edit = edit;
    b.botao = botao;
    buscas_.Cria(*this, {std::move(b)});
    return buscas_.Botao(edit);
  };
  cria(kInvoice).Liga(DBEdit1, "DBEdit1");
  b_invoice = busca(desconto::BuscaInvoice(Ordem), "DBEdit1", "b_invoice");
  cria(kTitulo).Liga(DBEdit2, "DBEdit2");
  b_titulo = busca(desconto::BuscaTitulo(Desconto, Ordem), "DBEdit2", "b_titulo");
  const framework::Controles c = cria(kValores);
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(edtDataCambio, "edtDataCambio");
  c.Liga(DBEdit4, "DBEdit4");
  c.Liga(edtValorNacional, "edtValorNacional");
  c.Liga(memMotivo, "memMotivo");
  // The value is derived from amount and rate, so it cannot be typed.
  edtValorNacional->SetReadOnly(true);
  // Amount and rate share one handler, as a change to either alters the product.
  DBEdit3->OnExit = [this](vcl::TObject*) { ValorMoedaNacional(); };
  DBEdit4->OnExit = DBEdit3->OnExit;
  FirstTabField = DBEdit1;
}

// An amount of 1000 at a rate of 5.25 gives 5250; the product is not rounded here. In other states
// the method does nothing, because a dataset refuses assignments to its fields unless it is being
// edited or inserted.
void TF_OrdemVendaExportacaoDetalheDesconto::ValorMoedaNacional() {
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() != db::dsEdit && ds.State() != db::dsInsert) return;
  ds.FieldByName("VALOR_MOEDA_NACIONAL")
      .SetAsFloat(ds.FieldByName("VALOR").AsFloat() *
                  ds.FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_invoiceClick(vcl::TObject*) {
  buscas_.Pesquisa("DBEdit1");
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_tituloClick(vcl::TObject*) {
  buscas_.Pesquisa("DBEdit2");
}

namespace desconto {

// The lambda keeps a reference to the data source, which must outlive the search, and reads the
// order key at each run, so the search follows the current order.
framework::Busca BuscaInvoice(db::TDataSource& ordem) {
  return {
      .edit = "NUMERO_INVOICE",
      .sql =
          [] {
            return std::string(
                "SELECT NUMERO_INVOICE \"Invoice\", NUMERO_RESERVA \"Reserva\","
                " NOME_NAVIO \"Navio\",\n"
                "       NUMERO_BL \"No. BL\"\n"
                "  FROM NAVIR_VEN.INVOICE\n"
                " WHERE ID_ORDEM_VENDA = :id_ordem_venda");
          },
      .valores =
          [&ordem] {
            return framework::Valores{{"id_ordem_venda", Campo(ordem, "ID_ORDEM_VENDA").Value()}};
          },
      .resultado = 1};
}

// A title is linked to an invoice through a container whose SEQUENCIAL_PEDIDO also stands in the
// title's relation row. Without an invoice number no title is listed, as Oracle finds nothing
// equal to Null. Both data sources must outlive the search.
framework::Busca BuscaTitulo(db::TDataSource& desconto, db::TDataSource& ordem) {
  return {
      .edit = "NUMERO_TITULO",
      .sql =
          [] {
            return std::string(
                "SELECT T.NUMERO_TITULO \"Número\", T.DATA_EMISSAO \"Emissão\",\n"
                "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\"\n"
                "  FROM NAVIR_FIN.TITULO_RECEBER T, NAVIR_FIN.RELACIONAMENTO_TITULO_RECEBER R,\n"
                "       NAVIR_VEN.CONTAINER C, NAVIR_VEN.INVOICE I\n"
                " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
                "   AND C.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
                "   AND I.ID_INVOICE = C.ID_INVOICE\n"
                "   AND I.ID_ORDEM_VENDA = :id_ordem_venda\n"
                "   AND I.NUMERO_INVOICE = :numero_invoice");
          },
      .valores =
          [&desconto, &ordem] {
            return framework::Valores{
                {"id_ordem_venda", Campo(ordem, "ID_ORDEM_VENDA").Value()},
                {"numero_invoice", rtl::Variant(Campo(desconto, "NUMERO_INVOICE").AsString())}};
          },
      .resultado = 1};
}

}  // namespace desconto
