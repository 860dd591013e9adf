// The discounts of the order on the detail's financial tab: the dataset and
// its update object, the defaults of a new discount, the checks of its
// invoice and title, the grid and its buttons.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheDesconto.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

using C = framework::TipoCelula;

namespace {

using ordem::Consulta;

// The order's discounts whose invoice and title still exist.
const char* const kDescontoSQL =
    "SELECT /*PROG# 7313*/ D.*, I.NUMERO_INVOICE, T.NUMERO_TITULO,\n"
    "       D.VALOR * D.VALOR_TAXA_CAMBIO VALOR_MOEDA_NACIONAL\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO D, NAVIR_VEN.INVOICE I, NAVIR_FIN.TITULO_RECEBER T\n"
    " WHERE D.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND I.ID_INVOICE = D.ID_INVOICE\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
    " ORDER BY D.ID_ORDEM_VENDA_DESCONTO";

// Shows the message and then raises the silent abort exception, so control never returns to the
// caller. Q_DescontoBeforePost relies on that: the code after each refusal reads the first row of
// a lookup that must not be empty, and the exception is also what stops the post.
void Recusa(const char* mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

}  // namespace

// Builds the discounts in dependency order: the query and its update object first, then the data
// source, then the menu, buttons and grid that use them, and last the dialog. No rows are read
// here; CarregaDescontos opens the query once the order is known.
void TF_OrdemVendaExportacaoDetalhe::CriaDescontos() {
  Q_Desconto = Consulta(kDescontoSQL);
  Q_Desconto->SetName("Q_Desconto");
  Q_Desconto->SetCachedUpdates(true);
  Upd_Desconto = std::make_unique<db::TUpdateSQL>();
  Upd_Desconto->SetName("Upd_Desconto");
  // The parameters take their values from the dataset fields of the same name. NUMERO_INVOICE,
  // NUMERO_TITULO and VALOR_MOEDA_NACIONAL are left out because the select derives them from the
  // joins and the product; only the two ids that Q_DescontoBeforePost resolves are stored. TRUNC
  // drops any time of day typed with the rate date.
  Upd_Desconto->InsertSQL().SetText(
      "INSERT /*PROG# 7313*/ INTO NAVIR_VEN.ORDEM_VENDA_DESCONTO (ID_ORDEM_VENDA_DESCONTO,\n"
      "  ID_ORDEM_VENDA, ID_INVOICE, SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_TAXA_CAMBIO,\n"
      "  VALOR_TAXA_CAMBIO, MOTIVO)\n"
      "VALUES (:ID_ORDEM_VENDA_DESCONTO, :ID_ORDEM_VENDA, :ID_INVOICE, "
      ":SEQUENCIAL_TITULO_RECEBER,\n"
      "  :VALOR, TRUNC(:DATA_TAXA_CAMBIO), "
      ":VALOR_TAXA_CAMBIO, :MOTIVO)");
  // The OLD_ parameter carries the key as it was read, so the row is still found if the key field
  // itself was changed in the cache.
  Upd_Desconto->ModifySQL().SetText(
      "UPDATE /*PROG# 7313*/ NAVIR_VEN.ORDEM_VENDA_DESCONTO\n"
      "   SET ID_ORDEM_VENDA_DESCONTO = :ID_ORDEM_VENDA_DESCONTO, ID_ORDEM_VENDA = "
      ":ID_ORDEM_VENDA,\n"
      "       ID_INVOICE = :ID_INVOICE, SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER,\n"
      "       VALOR = :VALOR, DATA_TAXA_CAMBIO = TRUNC(:DATA_TAXA_CAMBIO),\n"
      "       VALOR_TAXA_CAMBIO = :VALOR_TAXA_CAMBIO, MOTIVO = :MOTIVO\n"
      " WHERE ID_ORDEM_VENDA_DESCONTO = :OLD_ID_ORDEM_VENDA_DESCONTO");
  Upd_Desconto->DeleteSQL().SetText(
      "DELETE /*PROG# 7313*/ FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO\n"
      " WHERE ID_ORDEM_VENDA_DESCONTO = :OLD_ID_ORDEM_VENDA_DESCONTO");
  Q_Desconto->SetUpdateObject(Upd_Desconto.get());
  DS_Desconto = std::make_unique<db::TDataSource>();
  DS_Desconto->SetDataSet(Q_Desconto.get());
  Q_Desconto->AfterOpen = [](db::TDataSet& ds) {
    ds.FieldByName("VALOR").SetDisplayFormat(",0.00");
    ds.FieldByName("VALOR_TAXA_CAMBIO").SetDisplayFormat(",0.00000");
    ds.FieldByName("VALOR_MOEDA_NACIONAL").SetDisplayFormat(",0.000");
  };
  // These handlers sit on the dataset, not on the grid or the dialog, so a row gets the same
  // defaults and checks whichever of the two it is entered through.
  Q_Desconto->AfterInsert = [this](db::TDataSet& ds) { Q_DescontoAfterInsert(ds); };
  Q_Desconto->BeforePost = [this](db::TDataSet& ds) { Q_DescontoBeforePost(ds); };
  // With cached updates a post only reaches the cache, so the dataset is handed on for saving
  // after each one.
  Q_Desconto->AfterPost = [this](db::TDataSet&) { GravaImediato(*Q_Desconto); };

  auto* box = vcl::Create<vcl::TGroupBox>(*this, "gbDescontos");
  box->SetParent(TabFinanceiro);
  box->SetCaption("Descontos");
  box->SetAlign(vcl::TAlign::alClient);
  PopupMenu3 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu3");
  // PopupMenu3 must already exist when this runs, since each item is added to it at once; the
  // items appear in the order of the three button calls below.
  auto item = [&](const char* nome, const char* atalho) {
    auto* m = vcl::Create<vcl::TMenuItem>(*this, nome);
    m->SetShortCut(vcl::TextToShortCut(atalho));
    PopupMenu3->Items().Add(m);
    return m;
  };
  b_AdicionaDesconto = BotaoDoMenu(box, "b_AdicionaDesconto", ordem::texto::kIncluiItem,
                                   &TF_OrdemVendaExportacaoDetalhe::b_AdicionaDescontoClick,
                                   *item("Adiciona2", "Ins"), ordem::texto::kAdiciona);
  b_ModificaDesconto = BotaoDoMenu(box, "b_ModificaDesconto", ordem::texto::kAlteraItem,
                                   &TF_OrdemVendaExportacaoDetalhe::b_ModificaDescontoClick,
                                   *item("Modifica2", "Alt+Enter"), ordem::texto::kModifica);
  b_ExcluiDesconto = BotaoDoMenu(box, "b_ExcluiDesconto", ordem::texto::kExcluiItem,
                                 &TF_OrdemVendaExportacaoDetalhe::b_ExcluiDescontoClick,
                                 *item("Exclui2", "Ctrl+Del"), ordem::texto::kExclui);

  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid2",
               .lugar = box->Name().c_str(),
               .nome = "DTV_Desconto",
               .fonte = DS_Desconto.get(),
               .chave = "ID_ORDEM_VENDA_DESCONTO",
               .colunas = {{"NUMERO_INVOICE", "Invoice", C::Busca},
                           {"NUMERO_TITULO", "Título", C::Busca},
                           {"VALOR", "Valor", C::Texto, ",0.00"},
                           {"DATA_TAXA_CAMBIO", "Data Câmbio"},
                           {"VALOR_TAXA_CAMBIO", "Valor Câmbio", C::Texto, "0.00000"},
                           {.campo = "VALOR_MOEDA_NACIONAL",
                            .legenda = "Valor Nacional",
                            .formato = ",0.00",
                            .leitura = true},
                           {"MOTIVO", "Motivo", C::Memo}},
               .somas = {{"VALOR", ",0.00"}, {"VALOR_MOEDA_NACIONAL", ",0.00"}},
               // Deletes go only through the dialog's delete, which applies them.
               .exclui = false,
               .rodape = true,
               .linha_nova = true,
               .texto_linha_nova = ordem::texto::kNovoRegistro}});
  g.Liga(cxGrid2, "cxGrid2");
  g.Liga(DTV_Desconto, "DTV_Desconto");
  cxGrid2->SetPopupMenu(PopupMenu3);
  LigaTeclas(*DTV_Desconto);
  // Keeps the national value in step while the amount or the rate is being changed, with the same
  // product the select uses: 100.00 at a rate of 5.25000 shows 525.00. The result is for display
  // only, as no update statement writes it.
  for (const char* campo : {"VALOR", "VALOR_TAXA_CAMBIO"}) {
    DTV_Desconto->GetColumnByFieldName(campo)->Properties().OnChange = [this](vcl::TObject*) {
      db::TQuery& d = *Q_Desconto;
      // A field can be assigned only while its row is being edited or inserted, so a change notice
      // in any other state is ignored.
      if (d.State() != db::dsEdit && d.State() != db::dsInsert) return;
      d.FieldByName("VALOR_MOEDA_NACIONAL")
          .SetAsFloat(d.FieldByName("VALOR").AsFloat() *
                      d.FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
    };
  }

  // The invoice's and the title's searches, the dialog's ones: the button
  // and F3 put the row into edit and store the chosen number.
  auto celula = [](framework::Busca b) {
    b.vista = "DTV_Desconto";
    return b;
  };
  buscas_.Cria(*this, {celula(desconto::BuscaInvoice(*Lista.DS_MainTable)),
                       celula(desconto::BuscaTitulo(*DS_Desconto, *Lista.DS_MainTable))});

  // The application owns the dialog, and component names must be unique within one owner. The
  // first detail form's dialog takes the name; one created while that still exists gets an empty
  // name instead of a clash. It shares this form's data sources, so it works on the grid's current
  // row.
  dlgDesconto = vcl::Create<TF_OrdemVendaExportacaoDetalheDesconto>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheDesconto") == nullptr
          ? "F_OrdemVendaExportacaoDetalheDesconto"
          : "",
      *DS_Desconto, *Lista.DS_MainTable);
}

// Loads the discounts of the order now current. The query is closed first because a new parameter
// value takes effect only when it is opened again.
void TF_OrdemVendaExportacaoDetalhe::CarregaDescontos() {
  Q_Desconto->Close();
  Q_Desconto->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Desconto->Open();
}

// Fills a new row before the user sees it. The key is drawn here rather than at the save, and the
// order's id comes from the order's current record.
void TF_OrdemVendaExportacaoDetalhe::Q_DescontoAfterInsert(db::TDataSet& ds) {
  ds.FieldByName("ID_ORDEM_VENDA_DESCONTO")
      .SetAsFloat(ProximoSequencial("navir_ven.sq_ordem_venda_desconto"));
  ds.FieldByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  ds.FieldByName("VALOR").SetAsFloat(0);
  // The rate and the date both from the server, in one statement.
  auto q = Consulta(
      "SELECT /*PROG# 7313*/ NVL(NAVIR_FIN.VALOR_INDICE(:codigo_moeda, TRUNC(SYSDATE)), 0)"
      " VALOR_TAXA_CAMBIO,\n"
      "       TRUNC(SYSDATE) DATA_TAXA_CAMBIO\n"
      "  FROM DUAL");
  // The rate is looked up in the order's currency for the server's current day; when none is found
  // the NVL gives 0, which the user can overwrite.
  q->ParamByName("codigo_moeda").SetValue(F("CODIGO_MOEDA").Value());
  q->Open();
  ds.FieldByName("VALOR_TAXA_CAMBIO").SetValue(q->FieldByName("VALOR_TAXA_CAMBIO").Value());
  ds.FieldByName("DATA_TAXA_CAMBIO").SetValue(q->FieldByName("DATA_TAXA_CAMBIO").Value());
}

// Turns the typed invoice and title numbers into the ids that are stored, on edits as well as
// inserts. The invoice must come first, because the title is searched among the orders in that
// invoice's containers. If the title is refused, the row already holds the new ID_INVOICE, but it
// stays unposted and the next attempt resolves both again.
void TF_OrdemVendaExportacaoDetalhe::Q_DescontoBeforePost(db::TDataSet& ds) {
  auto invoice = Consulta(
      "SELECT /*PROG# 7313*/ ID_INVOICE FROM NAVIR_VEN.INVOICE\n"
      " WHERE ID_ORDEM_VENDA = :id_ordem_venda AND NUMERO_INVOICE = :numero_invoice");
  invoice->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  // The number alone is not enough: the query also asks for this order's id, so an invoice of
  // another order is refused like one that does not exist.
  invoice->ParamByName("numero_invoice").SetAsString(ds.FieldByName("NUMERO_INVOICE").AsString());
  invoice->Open();
  if (invoice->IsEmpty()) Recusa("Invoice inexistente ou não pertence a esta ordem de venda !");
  ds.FieldByName("ID_INVOICE").SetValue(invoice->FieldByName("ID_INVOICE").Value());
  auto titulo = Consulta(
      "SELECT /*PROG# 7313*/ T.SEQUENCIAL_TITULO_RECEBER\n"
      "  FROM NAVIR_FIN.TITULO_RECEBER T, NAVIR_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND T.NUMERO_TITULO = :numero_titulo\n"
      "   AND R.SEQUENCIAL_PEDIDO IN (SELECT C.SEQUENCIAL_PEDIDO FROM NAVIR_VEN.CONTAINER C\n"
      "                                WHERE C.ID_INVOICE = :id_invoice)");
  titulo->ParamByName("numero_titulo").SetAsString(ds.FieldByName("NUMERO_TITULO").AsString());
  titulo->ParamByName("id_invoice").SetValue(ds.FieldByName("ID_INVOICE").Value());
  titulo->Open();
  if (titulo->IsEmpty()) Recusa("Título inexistente ou não pertence a invoice informada !");
  // A title related to several of the invoice's orders returns one row for each relation, all with
  // the same id, so reading the first is enough.
  ds.FieldByName("SEQUENCIAL_TITULO_RECEBER")
      .SetValue(titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
}

void TF_OrdemVendaExportacaoDetalhe::b_AdicionaDescontoClick(vcl::TObject*) {
  dlgDesconto.Get()->NovoRegistro(*Q_Desconto);
}

void TF_OrdemVendaExportacaoDetalhe::b_ModificaDescontoClick(vcl::TObject*) {
  // With no discounts there is no current row for the dialog to change. Adding needs no such
  // check, since it starts from an empty list too.
  if (Q_Desconto->IsEmpty()) return;
  dlgDesconto.Get()->AlteraRegistro(*Q_Desconto);
}

void TF_OrdemVendaExportacaoDetalhe::b_ExcluiDescontoClick(vcl::TObject*) {
  if (Q_Desconto->IsEmpty()) return;
  dlgDesconto.Get()->ExcluiRegistro(*Q_Desconto, true, 0);
}
