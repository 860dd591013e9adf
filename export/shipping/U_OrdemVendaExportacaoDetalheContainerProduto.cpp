#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"

#include <stdexcept>
#include <utility>

#include "Controles.h"
#include "U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"
#include "detail/banco.h"
#include "vcl/stdctrls.h"

namespace {

using T = framework::TipoControle;

// The line's controls, in tab order.
const framework::Controle kControles[] = {
    {.lugar = "Panel1",
     .tipo = T::Edit,
     .nome = "dbCodEmpresa",
     .campo = "CODIGO_EMPRESA",
     .legenda = "Empresa",
     .descricao = "RAZAO_SOCIAL_EMPRESA"},
    {.lugar = "Panel1",
     .tipo = T::Edit,
     .nome = "dbCodProduto",
     .campo = "CODIGO_PRODUTO",
     .legenda = "Produto",
     .descricao = "DESCRICAO_PRODUTO"},
    {"pnlSequencia", T::Edit, "DBEdit1", "SEQUENCIAL_ITEM_PEDIDO", "Sequência"},
    {.lugar = "Panel1",
     .tipo = T::Radio,
     .nome = "rgUnidade",
     .campo = "TIPO_UNIDADE",
     .legenda = "Unidade",
     .itens = {{"Peso", "P"}, {"Unidade", "U"}}},
    {"Panel1", T::Edit, "dbQtd", "QUANTIDADE", "Quantidade"},
    {"Panel1", T::Edit, "dbVlrUnitarioVenda", "VALOR", "Vlr Venda Unitário"},
    {"PanelUnitFOB", T::Edit, "dbVlrUnitarioFOB", "VALOR_UNITARIO_FOB", "Vlr FOB Unitário"},
    {"PanelUnitFOB", T::Edit, "dbVlrFrete", "VALOR_FRETE", "Vlr Frete"},
    {"grbEstufado", T::Edit, "dbUndExpedido", "QUANTIDADE_EXPEDIDO", "Und"},
    {"grbEstufado", T::Edit, "dbPesoExpedido", "PESO_EXPEDIDO", "Peso"},
    {"Panel1", T::Edit, "DBEdit2", "DESCRICAO_CLIENTE", "Descrição do Produto no Cliente"},
    {.lugar = "Panel1",
     .tipo = T::Radio,
     .nome = "rdgLocalExpedicao",
     .campo = "LOCAL_EXPEDICAO",
     .legenda = "Local Expedição",
     .itens = {{"Local", "L"}, {"Armazem", "A"}}},
    {"Panel1", T::Edit, "dbVlrDescontoUnitario", "VALOR_DESCONTO_TRANSFERENCIA",
     "Vlr Desconto Unitário"},
    {"pnlTotal", T::Text, "dtValorTotal", "VALOR_TOTAL", "Valor Total"},
    {"pnlTotal", T::Text, "dtValorTotalTransferencia", "VALOR_TOTAL_TRANSFERENCIA"},
    {"pnlTotalFOB", T::Text, "dtValorTotalFOB", "VALOR_TOTAL_FOB", "Valor Total(FOB)"},
    {"pnlTotalFOB", T::Text, "dtValorTotalFOBTransferencia", "VALOR_TOTAL_FOB_TRANSFERENCIA"},
};

// The item columns a typed price may be checked against.
bool ColunaDePreco(const std::string& campo) {
  return campo == "valor_unitario" || campo == "valor_unitario_fob";
}

}  // namespace

TF_OrdemVendaExportacaoDetalheContainerProduto::TF_OrdemVendaExportacaoDetalheContainerProduto(
    db::TDataSource& Produtos)
    : produtos_(Produtos) {
  SetCaption("Item do Container");
  Panel1 = Painel(this, "Panel1");
  pnlSequencia = Painel(Panel1, "pnlSequencia");
  PanelUnitFOB = Painel(Panel1, "PanelUnitFOB");
  grbEstufado = vcl::Create<vcl::TGroupBox>(*this, "grbEstufado");
  grbEstufado->SetParent(Panel1);
  grbEstufado->SetCaption("Estufado");
  // The two totals of a line, under their headers: the sale's and the
  // sale's after the transfer discounts.
  vcl::TPanel* total = Painel(Panel1, "pnlTotal");
  for (const auto& [nome, texto] :
       {std::pair{"lbTotalVenda", "Venda"},
        std::pair{"lbTotalVendaTransferencia", "Venda (Descontos Transferência)"}}) {
    auto* cabecalho = vcl::Create<vcl::TLabel>(*this, nome);
    cabecalho->SetParent(total);
    cabecalho->SetCaption(texto);
  }
  pnlTotalFOB = Painel(Panel1, "pnlTotalFOB");
  const framework::Controles c = framework::CriaControles(*this, &Produtos, kControles);
  c.Liga(dbCodEmpresa, "dbCodEmpresa");
  c.Liga(dtdbCodEmpresa, "dtdbCodEmpresa");
  c.Liga(dbCodProduto, "dbCodProduto");
  c.Liga(dtdbCodProduto, "dtdbCodProduto");
  c.Liga(DBEdit1, "DBEdit1");
  c.Liga(rgUnidade, "rgUnidade");
  c.Liga(dbQtd, "dbQtd");
  c.Liga(dbVlrUnitarioVenda, "dbVlrUnitarioVenda");
  c.Liga(dbVlrUnitarioFOB, "dbVlrUnitarioFOB");
  c.Liga(dbVlrFrete, "dbVlrFrete");
  c.Liga(dbUndExpedido, "dbUndExpedido");
  c.Liga(dbPesoExpedido, "dbPesoExpedido");
  c.Liga(DBEdit2, "DBEdit2");
  c.Liga(rdgLocalExpedicao, "rdgLocalExpedicao");
  c.Liga(dbVlrDescontoUnitario, "dbVlrDescontoUnitario");
  c.Liga(dtValorTotal, "dtValorTotal");
  c.Liga(dtValorTotalTransferencia, "dtValorTotalTransferencia");
  c.Liga(dtValorTotalFOB, "dtValorTotalFOB");
  c.Liga(dtValorTotalFOBTransferencia, "dtValorTotalFOBTransferencia");
  PosicionaTotais();
  // The unit follows the product's order item; it is never typed.
  rgUnidade->SetEnabled(false);
  // No update of the line writes the order item's sequence: shown, never
  // typed.
  DBEdit1->SetReadOnly(true);
  B_Criterios = vcl::Create<vcl::TSpeedButton>(*this, "B_Criterios");
  B_Criterios->SetParent(ToolBar1);
  B_Criterios->SetCaption("&Critérios Expedição");
  B_Criterios->OnClick = [this](vcl::TObject* s) { B_CriteriosClick(s); };
  FirstTabField = dbCodEmpresa;
  CriaBuscas();
}

void TF_OrdemVendaExportacaoDetalheContainerProduto::PosicionaTotais() {
  // The totals as a table: the captions of the rows in the first column,
  // the sale's values under "Venda" in the second, the values after the
  // transfer discounts under their header in the third; the FOB row's
  // values in the same columns.
  constexpr int kRotulos = 8, kVenda = 130, kTransferencia = 260;
  constexpr int kCabecalhos = 4, kValores = 24, kLargura = 120;
  auto poe = [](vcl::TControl* controle, int esquerda, int topo, int largura) {
    controle->SetBounds(esquerda, topo, largura, 0);  // the height of its text
  };
  auto rotulo = [this](const char* nome) { return vcl::FindRequired<vcl::TLabel>(*this, nome); };
  poe(rotulo("lbTotalVenda"), kVenda, kCabecalhos, kLargura);
  poe(rotulo("lbTotalVendaTransferencia"), kTransferencia, kCabecalhos, 2 * kLargura);
  poe(rotulo("lbdtValorTotal"), kRotulos, kValores, kLargura);
  poe(dtValorTotal, kVenda, kValores, kLargura);
  poe(dtValorTotalTransferencia, kTransferencia, kValores, kLargura);
  poe(rotulo("lbdtValorTotalFOB"), kRotulos, kCabecalhos, kLargura);
  poe(dtValorTotalFOB, kVenda, kCabecalhos, kLargura);
  poe(dtValorTotalFOBTransferencia, kTransferencia, kCabecalhos, kLargura);
}

vcl::TPanel* TF_OrdemVendaExportacaoDetalheContainerProduto::Painel(vcl::TWinControl* pai,
                                                                    const char* nome) {
  auto* painel = vcl::Create<vcl::TPanel>(*this, nome);
  painel->SetParent(pai);
  return painel;
}

bool TF_OrdemVendaExportacaoDetalheContainerProduto::verificaValorCampoOVItem(
    double idOV, const std::string& codProduto, const std::string& campo,
    const rtl::Variant& valor) {
  // The column's name goes into the statement's text, so only the program's
  // own names are taken.
  if (!ColunaDePreco(campo)) {
    throw std::invalid_argument("verificaValorCampoOVItem: coluna não permitida: " + campo);
  }
  auto q = embarque::Consulta("Q_VerificaValor",
                              "SELECT /*PRG #8209*/ 1\n"
                              "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
                              " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                              "   AND I.ID_ORDEM_VENDA = :id_ordem_venda\n"
                              "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
                              "   AND I." +
                                  campo + " = :" + campo);
  q->ParamByName("id_ordem_venda").SetAsFloat(idOV);
  q->ParamByName("codigo_produto").SetAsString(codProduto);
  db::TParam& p = q->ParamByName(campo);
  if (valor.IsNull()) {
    p.Clear();
  } else {
    p.SetAsFloat(valor.AsDouble());
  }
  q->Open();
  return !q->IsEmpty();
}

void TF_OrdemVendaExportacaoDetalheContainerProduto::B_CriteriosClick(vcl::TObject*) {
  db::TDataSet& linha = *produtos_.DataSet();
  auto emEdicao = [&linha] { return linha.State() == db::dsEdit || linha.State() == db::dsInsert; };
  // The criteria hang on a stored line.
  if (emEdicao()) {
    Grava();
    linha.Edit();
  }
  auto* criterios = vcl::Create<TF_OrdemVendaExportacaoCriterioExpedicaoContainer>(
      *this, "F_OrdemVendaExportacaoCriterioExpedicaoContainer", produtos_);
  try {
    criterios->ShowModal();
  } catch (...) {
    criterios->Free();
    if (!emEdicao()) linha.Edit();
    throw;
  }
  criterios->Free();
  if (!emEdicao()) linha.Edit();
}
