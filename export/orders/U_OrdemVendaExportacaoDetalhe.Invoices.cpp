// The invoices tab of the order detail: the invoice dataset and its update
// object, the defaults of a new invoice, the automatic invoice number, the
// checks before an invoice is posted and the tab's toolbar.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

using C = framework::TipoCelula;

namespace {

// The texts of the tab, letter for letter (the toolbar's are shared:
// ordem::texto).
namespace texto {
const char* const kImportador = "É necessário informar o importador!";
const char* const kAgente =
    "Para inserir uma Invoice é necessário informar um Agente na Ordem de Venda para "
    "calcular comissão.";
const char* const kCalculaComissao = "Deseja calcular comissão?";
const char* const kCancelada = "Operação cancelada pelo Usuário";
std::string SemParametros(int empresa) {
  return "Não há parâmetros de exportação da empresa " + std::to_string(empresa) +
         " (matriz da ordem de venda) para numerar a invoice.";
}
// The caption of a value column: "Valor " and the currency's symbol.
std::string Valor(const std::string& cifra) { return "Valor " + cifra; }
}  // namespace texto

using ordem::Consulta;
using ordem::EmEdicao;

// The invoices of the order, all of them while id_invoice is Null, with
// their freight, their values in the sale currency (shipped quantities,
// cents) and in national currency (the containers' sales notes), and the
// descriptions of what they name.
const char* const kInvoiceSQL =
    "SELECT /*PROG# 7313*/ I.*,\n"
    "       DECODE(:utiliza_valor_base_fob, 1,\n"
    "              NVL((SELECT SUM(CP.VALOR_FRETE * CP.QUANTIDADE)\n"
    "                     FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO CP\n"
    "                    WHERE C.ID_INVOICE = I.ID_INVOICE AND CP.ID_CONTAINER = C.ID_CONTAINER),"
    " 0),\n"
    "              NVL((SELECT SUM(C.VALOR_FRETE) FROM NAVIR_VEN.CONTAINER C\n"
    "                    WHERE C.ID_INVOICE = I.ID_INVOICE), 0)) VALOR_FRETE,\n"
    "       NVL((SELECT SUM(ROUND(NVL(DECODE(CP.TIPO_UNIDADE, 'P', TRUNC(CP.PESO_EXPEDIDO, 2),\n"
    "                                        CP.QUANTIDADE_EXPEDIDO), CP.QUANTIDADE)"
    " * CP.VALOR, 2))\n"
    "              FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO CP\n"
    "             WHERE C.ID_INVOICE = I.ID_INVOICE AND CP.ID_CONTAINER = C.ID_CONTAINER), 0)"
    " VALOR_MOEDA_VENDA,\n"
    "       NVL((SELECT SUM(N.VALOR_TOTAL) FROM NAVIR_MAT.NOTA_SAIDA N\n"
    "             WHERE N.SEQUENCIAL_PEDIDO IN (SELECT C.SEQUENCIAL_PEDIDO FROM "
    "NAVIR_VEN.CONTAINER C\n"
    "                                            WHERE C.ID_INVOICE = I.ID_INVOICE)), 0)"
    " VALOR_MOEDA_NACIONAL,\n"
    "       CT.DESCRICAO COMPANHIA_TRANSPORTE,\n"
    "       DECODE(I.MODO_TRANSPORTE, 'M', 'Marítimo', 'A', 'Aéreo', 'R', 'Rodoviário')"
    " DESC_MODO_TRANSPORTE,\n"
    "       PO.DESCRICAO DESC_PORTO_ORIGEM, PD.DESCRICAO DESC_PORTO_DESTINO,\n"
    "       F.RAZAO_SOCIAL RAZAO_SOCIAL_DESPACHANTE, E.RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO,\n"
    "       S.DESCRICAO DESCRICAO_SITUACAO, R.RAZAO_SOCIAL\n"
    "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.COMPANHIA_TRANSPORTE CT, NAVIR_VEN.PORTO PO,\n"
    "       NAVIR_VEN.PORTO PD, NAVIR_MAT.FORNECEDOR F, NAVIR_FIS.EMPRESA E,\n"
    "       NAVIR_VEN.SITUACAO_INVOICE S, NAVIR_FIN.REPRESENTANTE R\n"
    " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND I.ID_INVOICE = NVL(:id_invoice, I.ID_INVOICE)\n"
    "   AND CT.ID_COMPANHIA_TRANSPORTE(+) = I.ID_COMPANHIA_TRANSPORTE\n"
    "   AND PO.SEQUENCIAL_PORTO(+) = I.PORTO_ORIGEM\n"
    "   AND PD.SEQUENCIAL_PORTO(+) = I.PORTO_DESTINO\n"
    "   AND F.CODIGO_FORNECEDOR(+) = I.CODIGO_DESPACHANTE\n"
    "   AND E.CODIGO_EMPRESA(+) = I.CODIGO_EMPRESA_FATURAMENTO\n"
    "   AND S.ID_SITUACAO_INVOICE(+) = I.ID_SITUACAO_INVOICE\n"
    "   AND R.CODIGO_REPRESENTANTE(+) = I.CODIGO_AGENTE\n"
    " ORDER BY I.ID_INVOICE";

// The columns Upd_Invoice writes, in table order; the situation stays the
// database's.
const char* const kColunasInvoice[] = {
    "ID_INVOICE",
    "NUMERO_INVOICE",
    "ID_ORDEM_VENDA",
    "NUMERO_RESERVA",
    "NOME_NAVIO",
    "DEAD_LINE_CARGA",
    "NUMERO_BL",
    "DATA_BL",
    "DATA_EXPECTATIVA_SAIDA",
    "DATA_EXPECTATIVA_CHEGADA",
    "DADOS_BANCO",
    "BANCO_CO_RESPONSAVEL",
    "NUMERO_CONTRATO",
    "DATA_TAXA_CAMBIO",
    "VALOR_TAXA_CAMBIO",
    "NUMERO_SD",
    "NUMERO_RE",
    "DATA_SD",
    "DATA_AVERBACAO_SD",
    "MODO_TRANSPORTE",
    "ID_COMPANHIA_TRANSPORTE",
    "PORTO_ORIGEM",
    "PORTO_DESTINO",
    "OBSERVACAO",
    "DATA_APROVACAO_DOCUMENTO",
    "DATA_ASSINATURA_DOCUMENTO",
    "DATA_ENTREGA_DOCUMENTO",
    "DEAD_LINE_DRAFT",
    "CODIGO_EMPRESA_FATURAMENTO",
    "PERCENTUAL_COMISSAO",
    "TIPO_COMISSAO",
    "DADOS_BANCO_COMISSAO",
    "CODIGO_AGENTE",
    "TIPO_DECLARACAO_EXP",
    "NUMERO_DECLARACAO_EXP",
    "DATA_DECLARACAO_EXP",
    "VALOR_PREVISTO",
    "NUMERO_RUC",
    // Defaulted from the order, edited and checked: written so it is kept.
    "CODIGO_DESPACHANTE",
};

// A number in text form without decimals.
std::string Inteiro(double valor) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.0f", valor);
  return texto;
}

void Para(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

// Refuses a party whose entity (ID_ENTIDADE of `tabela` by `chave`) is not
// active, or that names no entity.
void VerificaAtivo(const db::TField& codigo, const char* tabela, const char* chave,
                   const char* parte) {
  if (codigo.IsNull() || codigo.AsFloat() == 0) return;
  if (ParteAtiva(tabela, "ID_ENTIDADE", chave, codigo.Value())) return;
  Para(ordem::texto::Inativo(parte), vcl::TMsgDlgType::mtError);
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::CriaInvoices() {
  Q_Invoice = Consulta(kInvoiceSQL);
  Q_Invoice->SetName("Q_Invoice");
  Q_Invoice->SetCachedUpdates(true);
  Upd_Invoice = std::make_unique<db::TUpdateSQL>();
  Upd_Invoice->SetName("Upd_Invoice");
  ordem::MontaUpd(*Upd_Invoice,
                  {"/*PROG# 7313*/", "NAVIR_VEN.INVOICE", "ID_INVOICE", kColunasInvoice});
  Q_Invoice->SetUpdateObject(Upd_Invoice.get());
  DS_Invoice = std::make_unique<db::TDataSource>();
  DS_Invoice->SetDataSet(Q_Invoice.get());
  Q_Invoice->BeforeInsert = [this](db::TDataSet& ds) { Q_InvoiceBeforeInsert(ds); };
  Q_Invoice->AfterInsert = [this](db::TDataSet& ds) { Q_InvoiceAfterInsert(ds); };
  Q_Invoice->BeforePost = [this](db::TDataSet& ds) { Q_InvoiceBeforePost(ds); };
  Q_Invoice->AfterOpen = [this](db::TDataSet& ds) { Q_InvoiceAfterOpen(ds); };
  Q_Invoice->BeforeEdit = [this](db::TDataSet& ds) { Q_InvoiceBeforeEdit(ds); };
  Q_Invoice->AfterEdit = [this](db::TDataSet& ds) { Q_InvoiceAfterEdit(ds); };
  Q_Invoice->AfterPost = [this](db::TDataSet&) { GravaImediato(*Q_Invoice); };
  Q_Invoice->AfterDelete = [this](db::TDataSet&) {
    GravaImediato(*Q_Invoice, Alteracao::Exclusao);
  };

  Q_Invoice->AfterScroll = [this](db::TDataSet&) { AjustaColunasTransporte(); };

  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid1",
               .lugar = "TabInvoices",
               .nome = "DTVInvoice",
               .fonte = DS_Invoice.get(),
               .chave = "ID_INVOICE",
               .colunas = {{"NUMERO_INVOICE", "Invoice"},
                           {"NUMERO_RESERVA", "No. Reserva"},
                           {"DESC_MODO_TRANSPORTE", "Modo de Transporte"},
                           {"NOME_NAVIO", "Navio"},
                           {"DEAD_LINE_CARGA", "Dead Line"},
                           {"NUMERO_BL", "No. BL"},
                           {"DATA_BL", "Data BL"},
                           {"DATA_EXPECTATIVA_SAIDA", "Expectativa Saída"},
                           {"DATA_EXPECTATIVA_CHEGADA", "Expectativa Chegada"},
                           {"VALOR_FRETE", "Frete", C::Texto, ",0.000"},
                           {"VALOR_MOEDA_VENDA", "Valor Moeda Venda", C::Texto, ",0.00"},
                           {"VALOR_MOEDA_NACIONAL", "Valor Moeda Nacional", C::Texto, ",0.00"},
                           {.campo = "ID_INVOICE", .legenda = "ID_INVOICE", .visivel = false}},
               .somas = {{"VALOR_MOEDA_VENDA", ",0.00"}},
               .leitura = true,
               .varios = true,
               .rodape = true}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(DTVInvoice, "DTVInvoice");
  LigaTeclas(*DTVInvoice);
  // The tab's menu is the grid's: its shortcuts act while the grid has the
  // focus (else Insert would reach the form's "&Novo").
  cxGrid1->SetPopupMenu(PopupMenu2);

  Panel4 = vcl::Create<vcl::TPanel>(*this, "Panel4");
  Panel4->SetParent(TabInvoices);
  Panel4->SetAlign(vcl::TAlign::alTop);
  b_adiciona = BotaoDoMenu(Panel4, "b_adiciona", ordem::texto::kIncluiItem,
                           &TF_OrdemVendaExportacaoDetalhe::b_adicionaClick, *Adiciona1,
                           ordem::texto::kAdiciona);
  b_modifica = BotaoDoMenu(Panel4, "b_modifica", ordem::texto::kAlteraItem,
                           &TF_OrdemVendaExportacaoDetalhe::b_modificaClick, *Modifica1,
                           ordem::texto::kModifica);
  Modifica1->SetShortCut(vcl::TextToShortCut("Alt+Enter"));
  b_exclui =
      BotaoDoMenu(Panel4, "b_exclui", ordem::texto::kExcluiItem,
                  &TF_OrdemVendaExportacaoDetalhe::b_excluiClick, *Exclui1, ordem::texto::kExclui);

  dlgInvoice = vcl::Create<TF_OrdemVendaExportacaoDetalheInvoice>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheInvoice") == nullptr
          ? "F_OrdemVendaExportacaoDetalheInvoice"
          : "",
      static_cast<DetalheDaOrdem&>(*this));
}

db::TDataSet& TF_OrdemVendaExportacaoDetalhe::Ordem() { return *Lista.MainTable; }

std::string TF_OrdemVendaExportacaoDetalhe::AgenteDoCabecalho() const { return DBEdit12->Text(); }

// Invoice expenses.
std::string TF_OrdemVendaExportacaoDetalhe::EmpresaDaLista() const {
  db::TQuery& empresa = *Lista.Q_Empresa;
  return empresa.Active() ? empresa.FieldByName("RAZAO_SOCIAL").AsString() : std::string();
}

vcl::TSpeedButton* TF_OrdemVendaExportacaoDetalhe::BotaoDoMenu(
    vcl::TWinControl* pai, const char* nome, const char* dica,
    void (TF_OrdemVendaExportacaoDetalhe::*acao)(vcl::TObject*), vcl::TMenuItem& item,
    const char* legenda) {
  auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
  b->SetParent(pai);
  b->SetHint(dica);
  b->SetShowHint(true);
  b->OnClick = [this, acao](vcl::TObject* sender) { (this->*acao)(sender); };
  item.SetCaption(legenda);
  item.OnClick = [b](vcl::TObject*) {
    if (b->Enabled()) b->Click();
  };
  return b;
}

void TF_OrdemVendaExportacaoDetalhe::LigaTeclas(vcl::TcxGridDBTableView& view) {
  view.OnCanFocusRecord = [this](vcl::TcxGridDBTableView* v, vcl::TcxCustomGridRecord* r,
                                 bool& allow) { DTVCanFocusRecord(v, r, allow); };
  view.OnKeyDown = [this](vcl::TObject* s, vcl::Word& k, vcl::TShiftState sh) {
    DTVKeyDown(s, k, sh);
  };
}

void TF_OrdemVendaExportacaoDetalhe::AjustaColunasTransporte() {
  auto coluna = [this](const char* campo) { return DTVInvoice->GetColumnByFieldName(campo); };
  coluna("NOME_NAVIO")->SetWidth(110);
  if (!Q_Invoice->Active()) return;
  struct Legendas {
    const char* modo;
    const char* navio;
    const char* bl;
    const char* data_bl;
    bool dead_line;
  };
  for (const Legendas& l :
       {Legendas{"M", "Navio", "Número BL", "Data BL", true},
        Legendas{"A", "No. Vôo", "Número AWB", "Data AWB", true},
        Legendas{"R", "No. Veículo", "Número Doc. Transporte", "Data Doc. Transporte", false}}) {
    if (Q_Invoice->FieldByName("MODO_TRANSPORTE").AsString() != l.modo) continue;
    coluna("NOME_NAVIO")->SetCaption(l.navio);
    coluna("NUMERO_BL")->SetCaption(l.bl);
    coluna("DATA_BL")->SetCaption(l.data_bl);
    coluna("DEAD_LINE_CARGA")->SetVisible(l.dead_line);
  }
}

void TF_OrdemVendaExportacaoDetalhe::AjustaLegendaValores() {
  DTVInvoice->GetColumnByFieldName("VALOR_MOEDA_NACIONAL")
      ->SetCaption(texto::Valor(F("CIFRA_MOEDA_NACIONAL").AsString()));
  DTVInvoice->GetColumnByFieldName("VALOR_MOEDA_VENDA")
      ->SetCaption(texto::Valor(F("CIFRA_MOEDA").AsString()));
}

void TF_OrdemVendaExportacaoDetalhe::DTVCanFocusRecord(vcl::TcxGridDBTableView*,
                                                       vcl::TcxCustomGridRecord* Record, bool&) {
  RecordInvoice = Record;
}

void TF_OrdemVendaExportacaoDetalhe::DTVKeyDown(vcl::TObject*, vcl::Word& Key, vcl::TShiftState) {
  try {
    if (RecordInvoice == nullptr) return;
    if (Key == vcl::VK_LEFT) RecordInvoice->Collapse(false);
    if (Key == vcl::VK_RIGHT) RecordInvoice->Expand(true);
  } catch (...) {
    // A record gone since it was focused: the key does nothing.
  }
}

rtl::Variant TF_OrdemVendaExportacaoDetalhe::ParametroExp(const char* campo) const {
  if (!Q_ParametroExportacao->Active() || Q_ParametroExportacao->IsEmpty()) {
    return rtl::Variant::Null();
  }
  return Q_ParametroExportacao->FieldByName(campo).Value();
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterOpen(db::TDataSet& ds) {
  // The descriptions come through outer joins: none of them is required,
  // nor is any column the user may leave empty.
  for (int i = 0; i < ds.FieldCount(); ++i) {
    db::TField& campo = ds.Fields(i);
    if (campo.FieldName() != "ID_INVOICE" && campo.FieldName() != "ID_ORDEM_VENDA") {
      campo.SetRequired(false);
    }
  }
  for (const char* c : {"VALOR_FRETE", "VALOR_MOEDA_VENDA", "VALOR_MOEDA_NACIONAL",
                        "PERCENTUAL_COMISSAO", "VALOR_PREVISTO"}) {
    ds.FieldByName(c).SetDisplayFormat(",0.00");
  }
  ds.FieldByName("VALOR_TAXA_CAMBIO").SetDisplayFormat(",0.0000");
  ds.FieldByName("NUMERO_RE")
      .SetEditMask(rtl::Trim(rtl::VarToStr(ParametroExp("MASCARA_NUMERO_RE"))));
  ds.FieldByName("NUMERO_SD")
      .SetEditMask(rtl::Trim(rtl::VarToStr(ParametroExp("MASCARA_NUMERO_SD"))));
}

namespace {

// The invoice view's data record of invoice `id`; -1 when not listed.
int RegistroDaInvoice(vcl::TcxGridDBTableView& view, const rtl::Variant& id) {
  const int chave = view.GetColumnByFieldName("ID_INVOICE")->Index();
  for (int i = 0; i < view.DataRecordCount(); ++i) {
    if (view.DataValue(i, chave) == id) return i;
  }
  return -1;
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::RecalculaTotalInvoice() {
  if (!Q_Invoice->Active() || Q_Invoice->IsEmpty()) return;
  auto q = Consulta(
      "SELECT /*PROG# 7313*/ NVL(SUM(X.VALOR_PREVISTO), 0) VALOR_TOTAL,\n"
      "       NVL(SUM(X.VALOR_NOTA), 0) VALOR_TOTAL_NF,\n"
      "       DECODE(:utiliza_valor_base_fob, 1, NVL(SUM(X.FRETE_ITENS), 0),\n"
      "              NVL(SUM(X.FRETE_CONTAINER), 0)) VALOR_FRETE\n"
      "  FROM (SELECT C.ID_CONTAINER, NVL(C.VALOR_FRETE, 0) FRETE_CONTAINER,\n"
      "               NVL(N.VALOR_TOTAL, 0) VALOR_NOTA,\n"
      "               (SELECT SUM(CP.QUANTIDADE * CP.VALOR) FROM NAVIR_VEN.CONTAINER_PRODUTO CP\n"
      "                 WHERE CP.ID_CONTAINER = C.ID_CONTAINER) VALOR_PREVISTO,\n"
      "               (SELECT SUM(CP.QUANTIDADE * CP.VALOR_FRETE)"
      " FROM NAVIR_VEN.CONTAINER_PRODUTO CP\n"
      "                 WHERE CP.ID_CONTAINER = C.ID_CONTAINER) FRETE_ITENS\n"
      "          FROM NAVIR_VEN.CONTAINER C, NAVIR_MAT.NOTA_SAIDA N\n"
      "         WHERE C.ID_INVOICE = :id_invoice\n"
      "           AND N.SEQUENCIAL_PEDIDO(+) = C.SEQUENCIAL_PEDIDO) X");
  q->ParamByName("id_invoice").SetValue(Q_Invoice->FieldByName("ID_INVOICE").Value());
  const rtl::Variant fob = ParametroExp("UTILIZA_VALOR_BASE_FOB");
  q->ParamByName("utiliza_valor_base_fob").SetAsInteger(fob.IsNull() ? 0 : fob.AsInteger());
  q->Open();
  const int registro = RegistroDaInvoice(*DTVInvoice, Q_Invoice->FieldByName("ID_INVOICE").Value());
  if (registro < 0) return;
  const double total = q->FieldByName("VALOR_TOTAL").AsFloat();
  const double notas = q->FieldByName("VALOR_TOTAL_NF").AsFloat();
  auto mostra = [&](const char* campo, double valor) {
    DTVInvoice->SetDataValue(registro, DTVInvoice->GetColumnByFieldName(campo)->Index(),
                             rtl::Variant(valor));
  };
  mostra("VALOR_MOEDA_VENDA", total);
  mostra("VALOR_MOEDA_NACIONAL",
         notas > 0 ? notas : total * Q_Invoice->FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
  mostra("VALOR_FRETE", q->FieldByName("VALOR_FRETE").AsFloat());
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceBeforeEdit(db::TDataSet& ds) {
  const int registro = RegistroDaInvoice(*DTVInvoice, ds.FieldByName("ID_INVOICE").Value());
  auto mostrado = [&](const char* campo) {
    return registro < 0
               ? ds.FieldByName(campo).Value()
               : DTVInvoice->DataValue(registro, DTVInvoice->GetColumnByFieldName(campo)->Index());
  };
  ValorMoedaVenda = mostrado("VALOR_MOEDA_VENDA");
  ValorMoedaNacional = mostrado("VALOR_MOEDA_NACIONAL");
  ValorFrete = mostrado("VALOR_FRETE");
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterEdit(db::TDataSet& ds) {
  ds.FieldByName("VALOR_MOEDA_VENDA").SetValue(ValorMoedaVenda);
  ds.FieldByName("VALOR_MOEDA_NACIONAL").SetValue(ValorMoedaNacional);
  ds.FieldByName("VALOR_FRETE").SetValue(ValorFrete);
  auto faturado = Consulta(
      "SELECT /*PROG# 7313*/ COUNT(*) FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.PEDIDO P\n"
      " WHERE C.ID_INVOICE = :id_invoice AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
      "   AND P.SITUACAO = 'F'");
  faturado->ParamByName("id_invoice").SetValue(ds.FieldByName("ID_INVOICE").Value());
  faturado->Open();
  const bool livre = faturado->Fields(0).AsInteger() == 0;
  auto* dialogo = dlgInvoice.Get();
  dialogo->DBEdit10->SetEnabled(livre);
  dialogo->DBEdit10->SetColor(livre ? vcl::clWindow : vcl::clMenu);
  dialogo->SpeedButton4->SetEnabled(livre);
}

void TF_OrdemVendaExportacaoDetalhe::b_adicionaClick(vcl::TObject*) {
  db::TQuery& ordem = *Lista.MainTable;
  if (EmEdicao(ordem)) {
    Grava();
    ordem.Edit();
  }
  if (F("TIPO_COMISSAO").AsString() != "S" && F("CODIGO_AGENTE").IsNull()) {
    vcl::MessageDlg(texto::kAgente, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
  if (cxGrid1->FocusedView() == DTVInvoice) {
    dlgInvoice.Get()->NovoRegistro(*Q_Invoice);
  } else {
    DialogoContainer().HabilitaEdicao(true);
    DialogoContainer().NovoRegistro(*Q_Container);
  }
}

namespace {

// The invoice dialog's editing controls by the trade-compliance integration.
void LiberaInvoice(TF_OrdemVendaExportacaoDetalheInvoice& dialogo, bool pode) {
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
           dialogo.B_Novo, dialogo.B_Grava, dialogo.TabSheet1, dialogo.TabSheet2,
           dialogo.b_adiciona, dialogo.b_exclui,
           // The status history.
           dialogo.b_Add_Documento, dialogo.b_exl_Documento,
           // The expenses.
           dialogo.btnInserirDespesasPrevisao, dialogo.btnExcluirDespesasPrevisao}) {
    c->SetEnabled(pode);
  }
  dialogo.Novo1->SetEnabled(pode);
  dialogo.Grava1->SetEnabled(pode);
  for (vcl::TPopupMenu* menu : {dialogo.PopupMenu2, dialogo.PopupMenuAplicacao}) {
    for (int i = 0; i < menu->Items().Count(); ++i) menu->Items().Items(i)->SetEnabled(pode);
  }
}

// The exchange-contract buttons of the invoice dialog.
void LiberaContratos(TF_OrdemVendaExportacaoDetalheInvoice& dialogo, bool pode) {
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
           dialogo.btnIncluirAdiantamentoContrato, dialogo.btnExcluirAdiantamentoContrato,
           dialogo.btnIncluirAplicacoesContrato, dialogo.btnExcluirAplicacoesContrato}) {
    c->SetEnabled(pode);
  }
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::b_modificaClick(vcl::TObject*) {
  auto* dialogo = dlgInvoice.Get();
  const rtl::Variant osgt = ParametroExp("UTILIZA_INTEGRACAO_OSGT");
  const bool integrado = !osgt.IsNull() && osgt.AsDouble() != 0;
  // A container's change opens the container dialog; with the integration
  // the order is not saved first.
  if (integrado) {
    if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    if (cxGrid1->FocusedView() != DTVInvoice) {
      AlteraContainer(true);
      return;
    }
  }
  if (integrado) {
    dialogo->Parametro_OSGT = osgt.AsDouble();
    const rtl::Variant editar = ParametroExp("OSGT_PERMITE_EDITAR_INVOICE");
    LiberaInvoice(*dialogo, !editar.IsNull() && editar.AsDouble() == 1);
    const rtl::Variant contrato = ParametroExp("OSGT_PERMITE_EDITAR_CONTRATO");
    LiberaContratos(*dialogo, !contrato.IsNull() && contrato.AsDouble() == 1);
  } else {
    // What an integrated order of another company locked opens again.
    LiberaInvoice(*dialogo, true);
    LiberaContratos(*dialogo, true);
  }
  db::TQuery& ordem = *Lista.MainTable;
  if (EmEdicao(ordem)) {
    Grava();
    ordem.Edit();
  }
  if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
  if (cxGrid1->FocusedView() != DTVInvoice) {
    AlteraContainer(false);
    return;
  }
  if (Q_Invoice->IsEmpty()) return;
  dialogo->AlteraRegistro(*Q_Invoice);
}

void TF_OrdemVendaExportacaoDetalhe::b_excluiClick(vcl::TObject*) {
  if (vcl::MessageDlg(ordem::texto::kExcluiRegistro, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  // The selected rows of the focused view, each found by its key and
  // deleted through the view's dataset.
  vcl::TcxGridDBTableView* view = cxGrid1->FocusedView();
  if (view == nullptr || view->DataSet() == nullptr) return;
  db::TDataSet& ds = *view->DataSet();
  const std::string& chave = view->KeyFieldNames();
  const int coluna = view->GetColumnByFieldName(chave)->Index();
  std::vector<rtl::Variant> chaves;
  for (int i = 0; i < view->SelectedRecordCount(); ++i) {
    vcl::TcxCustomGridRecord* registro = view->SelectedRecords(i);
    if (registro != nullptr && registro->IsData()) chaves.push_back(registro->Values(coluna));
  }
  // Nothing selected: the focused row.
  vcl::TcxCustomGridRecord* focado = view->FocusedRecord();
  if (chaves.empty() && focado != nullptr && focado->IsData()) {
    chaves.push_back(focado->Values(coluna));
  }
  for (const rtl::Variant& valor : chaves) {
    if (ds.Locate(chave, valor)) ds.Delete();
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceBeforeInsert(db::TDataSet&) {
  db::TQuery& ordem = *Lista.MainTable;
  if (EmEdicao(ordem) && Q_Invoice->IsEmpty()) {
    Grava();
    ordem.Edit();
  }
  if (F("CODIGO_CLIENTE").IsNull()) {
    vcl::MessageDlg(texto::kImportador, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    AtivaAba(TabDados);
    if (DBEdit4->Enabled()) FocaControle(DBEdit4);
    rtl::Abort();
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterInsert(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  c("PERCENTUAL_COMISSAO").SetValue(F("PERCENTUAL_COMISSAO").Value());
  c("TIPO_COMISSAO").SetValue(F("TIPO_COMISSAO").Value());
  c("DADOS_BANCO_COMISSAO").SetValue(F("DADOS_BANCO").Value());
  c("ID_INVOICE").SetAsFloat(ProximoSequencial("navir_ven.sq_invoice"));
  c("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  for (const char* zero : {"VALOR_TAXA_CAMBIO", "VALOR_MOEDA_VENDA", "VALOR_MOEDA_NACIONAL",
                           "VALOR_FRETE", "TIPO_DECLARACAO_EXP"}) {
    c(zero).SetAsFloat(0);
  }
  c("NUMERO_INVOICE").SetValue(F("NUMERO_REFERENCIA_FRIGORIFICO").Value());
  c("MODO_TRANSPORTE").SetAsString("M");
  c("CODIGO_EMPRESA_FATURAMENTO").SetValue(F("CODIGO_EMPRESA").Value());
  c("DESC_EMPRESA_FATURAMENTO")
      .SetValue(Lista.Q_Empresa->FieldByName("DESC_EMPRESA_FATURAMENTO").Value());
  if (!F("CODIGO_DESPACHANTE").IsNull()) {
    c("CODIGO_DESPACHANTE").SetValue(F("CODIGO_DESPACHANTE").Value());
    c("RAZAO_SOCIAL_DESPACHANTE").SetValue(F("RAZAO_SOCIAL_DESPACHANTE").Value());
  }
  // The last invoice's transport, when it names carrier and both ports.
  auto ultima = Consulta(
      "SELECT /*PROG# 7313*/ I.MODO_TRANSPORTE, I.ID_COMPANHIA_TRANSPORTE, I.PORTO_ORIGEM,\n"
      "       I.PORTO_DESTINO, I.DADOS_BANCO, I.BANCO_CO_RESPONSAVEL,\n"
      "       DECODE(I.MODO_TRANSPORTE, 'M', 'Marítimo', 'A', 'Aéreo', 'R', 'Rodoviário')"
      " DESC_MODO_TRANSPORTE,\n"
      "       CT.DESCRICAO COMPANHIA_TRANSPORTE, PO.DESCRICAO DESC_PORTO_ORIGEM,\n"
      "       PD.DESCRICAO DESC_PORTO_DESTINO\n"
      "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.COMPANHIA_TRANSPORTE CT, NAVIR_VEN.PORTO PO,\n"
      "       NAVIR_VEN.PORTO PD\n"
      " WHERE I.ID_INVOICE = (SELECT MAX(X.ID_INVOICE) FROM NAVIR_VEN.INVOICE X\n"
      "                        WHERE X.ID_ORDEM_VENDA = :id_ordem_venda)\n"
      "   AND CT.ID_COMPANHIA_TRANSPORTE = I.ID_COMPANHIA_TRANSPORTE\n"
      "   AND PO.SEQUENCIAL_PORTO = I.PORTO_ORIGEM\n"
      "   AND PD.SEQUENCIAL_PORTO = I.PORTO_DESTINO");
  ultima->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  ultima->Open();
  if (!ultima->IsEmpty()) {
    for (int i = 0; i < ultima->FieldCount(); ++i) {
      const db::TField& origem = ultima->Fields(i);
      c(origem.FieldName().c_str()).SetValue(origem.Value());
    }
  } else {
    // Read for this order: left open, the dataset may still hold the
    // proforma of the order shown before, or one the order no longer names.
    AbreProforma();
    if (!Q_Proforma->IsEmpty()) {
      c("PORTO_ORIGEM").SetValue(Q_Proforma->FieldByName("PORTO_ORIGEM").Value());
      c("PORTO_DESTINO").SetValue(Q_Proforma->FieldByName("PORTO_DESTINO").Value());
      c("DESC_PORTO_ORIGEM").SetValue(Q_Proforma->FieldByName("DESCRICAO_PORTO_ORIGEM").Value());
      c("DESC_PORTO_DESTINO").SetValue(Q_Proforma->FieldByName("DESCRICAO_PORTO_DESTINO").Value());
    }
  }
  auto* dialogo = dlgInvoice.Get();
  dialogo->DBEdit3->SetReadOnly(false);
  const rtl::Variant automatica = ParametroExp("NUMERACAO_AUTOMATICA_INVOICE");
  if (!automatica.IsNull() && automatica.AsDouble() == 1) {
    c("NUMERO_INVOICE").Clear();
    dialogo->DBEdit3->SetReadOnly(true);
  }
}

std::string TF_OrdemVendaExportacaoDetalhe::ProximoNumeroInvoice() {
  const int h = empresaMatriz;
  auto existe = Consulta(
      "SELECT /*PROG# 7313*/ COUNT(*) FROM NAVIR_VEN.PARAMETRO_EXPORTACAO"
      " WHERE CODIGO_EMPRESA = :codigo_empresa");
  existe->ParamByName("codigo_empresa").SetAsFloat(h);
  existe->Open();
  if (existe->Fields(0).AsInteger() == 0) {
    Para(texto::SemParametros(h), vcl::TMsgDlgType::mtError);
  }
  // Each pass takes the next number and commits it at once: a number taken
  // stays taken whatever happens to the invoice afterwards.
  auto passo = Consulta(
      "BEGIN\n"
      "  UPDATE /*PROG# 7313*/ NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
      "     SET ULTIMO_NUMERO_INVOICE = NVL(ULTIMO_NUMERO_INVOICE, 0) + 1\n"
      "   WHERE CODIGO_EMPRESA = :codigo_empresa;\n"
      "  SELECT ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE INTO :ultimo, :sufixo\n"
      "    FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :codigo_empresa;\n"
      "  COMMIT;\n"
      "END;");
  db::TParam& ultimo = passo->ParamByName("ultimo");
  ultimo.SetDataType(db::ftFloat);
  ultimo.SetParamType(db::ptOutput);
  db::TParam& sufixo = passo->ParamByName("sufixo");
  sufixo.SetDataType(db::ftString);
  sufixo.SetParamType(db::ptOutput);
  auto usada = Consulta(
      "SELECT /*PROG# 7313*/ COUNT(*) FROM NAVIR_VEN.INVOICE WHERE NUMERO_INVOICE = :numero");
  std::string numero;
  do {
    passo->ParamByName("codigo_empresa").SetAsFloat(h);
    passo->ExecSQL();
    numero = Inteiro(ultimo.AsFloat());
    if (!sufixo.IsNull() && !sufixo.AsString().empty()) numero += "/" + sufixo.AsString();
    usada->Close();
    usada->ParamByName("numero").SetAsString(numero);
    usada->Open();
  } while (usada->Fields(0).AsInteger() > 0);
  // The parameters as they now stand.
  if (static_cast<int>(F("CODIGO_EMPRESA").AsFloat()) != h) {
    Q_ParametroMatriz->Close();
    Q_ParametroMatriz->ParamByName("codigo_empresa_matriz").SetAsFloat(h);
    Q_ParametroMatriz->Open();
  } else {
    Q_ParametroExportacao->Close();
    Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(F("CODIGO_EMPRESA").Value());
    Q_ParametroExportacao->Open();
  }
  return numero;
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceBeforePost(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  c("VALOR_MOEDA_NACIONAL")
      .SetAsFloat(c("VALOR_MOEDA_VENDA").AsFloat() * c("VALOR_TAXA_CAMBIO").AsFloat());
  const std::string modo = c("DESC_MODO_TRANSPORTE").AsString();
  if (modo == "Marítimo") c("MODO_TRANSPORTE").SetAsString("M");
  if (modo == "Aéreo") c("MODO_TRANSPORTE").SetAsString("A");
  if (modo == "Rodoviário") c("MODO_TRANSPORTE").SetAsString("R");
  const rtl::Variant automatica = ParametroExp("NUMERACAO_AUTOMATICA_INVOICE");
  if (ds.State() == db::dsInsert && !automatica.IsNull() && automatica.AsDouble() == 1) {
    c("NUMERO_INVOICE").SetAsString(ProximoNumeroInvoice());
  }
  if (ds.State() == db::dsEdit) {
    bool mudou = false;
    for (const char* nome :
         {"ID_INVOICE", "PERCENTUAL_COMISSAO", "TIPO_COMISSAO", "CODIGO_AGENTE"}) {
      if (c(nome).Value() != c(nome).OldValue()) mudou = true;
    }
    if (mudou) {
      auto faturado = Consulta(
          "SELECT /*PROG# 7313*/ I.ID_INVOICE, H.DATA\n"
          "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.CONTAINER C,\n"
          "       NAVIR_FIN.HISTORICO_CALCULO_COMISSAO H\n"
          " WHERE I.ID_INVOICE = :id_invoice\n"
          "   AND O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
          "   AND C.ID_INVOICE = I.ID_INVOICE\n"
          "   AND C.SITUACAO = 'F'\n"
          "   AND NVL(O.TIPO_COMISSAO, ' ') <> 'S'\n"
          "   AND NVL(I.TIPO_COMISSAO, ' ') <> 'S'\n"
          "   AND O.CODIGO_EMPRESA = :codigo_empresa\n"
          "   AND H.CODIGO_REPRESENTANTE(+) = O.CODIGO_AGENTE\n"
          " ORDER BY H.DATA DESC");
      faturado->SetName("Q_VerificaPedFaturado");
      faturado->ParamByName("id_invoice").SetValue(c("ID_INVOICE").OldValue());
      faturado->ParamByName("codigo_empresa").SetValue(F("CODIGO_EMPRESA").Value());
      faturado->Open();
      if (!faturado->IsEmpty() &&
          vcl::MessageDlg(texto::kCalculaComissao, vcl::TMsgDlgType::mtConfirmation,
                          {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
        vcl::MessageDlg(texto::kCancelada, vcl::TMsgDlgType::mtConfirmation,
                        {vcl::TMsgDlgBtn::mbOK});
        ds.Cancel();
        rtl::Abort();
      }
    }
  }
  VerificaAtivo(c("CODIGO_AGENTE"), "NAVIR_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "Comag");
  VerificaAtivo(c("CODIGO_DESPACHANTE"), "NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
                "Despachante");
}
