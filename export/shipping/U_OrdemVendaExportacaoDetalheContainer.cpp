#include "U_OrdemVendaExportacaoDetalheContainer.h"

#include "Controles.h"

namespace {

using T = framework::TipoControle;

// The header of the container, in tab order.
const framework::Controle kCabecalho[] = {
    {"Panel1", T::Edit, "DBEdit1", "NUMERO_CONTAINER", "No. Container"},
    {"Panel1", T::Date, "cxDBDateEdit1", "DATA_CARREGAMENTO", "Data Estufagem"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "cxDBRadioGroup1",
     .campo = "TIPO_ESTUFAGEM",
     .legenda = "Tipo Estufagem",
     .itens = {{"Local", "L"}, {"Armazem", "T"}, {"Ambos", "A"}},
     .colunas = 3},
    {"Panel1", T::Edit, "DBEdit2", "ID_ARMAZEM_EXPORTACAO", "Armazem", "DESCRICAO_ARMAZEM"},
    {"Panel1", T::Edit, "DBEdit10", "SEQUENCIAL_TRANSPORTADORA", "Transportadora",
     "RAZAO_SOCIAL_TRANSPORTADORA"},
    {"Panel1", T::UpperEdit, "DBEdit11", "PLACA_VEICULO", "Placa Veículo"},
    {"Panel1", T::Edit, "DBEdit3", "LACRE", "Lacre"},
    {"Panel1", T::Edit, "DBEdit4", "LACRE_SIF", "Lacre SIF"},
    {"Panel1", T::Edit, "DBEdit5", "NUMERO_SD", "No. SD"},
    {"Panel1", T::Edit, "DBEdit6", "NUMERO_RE", "No. RE"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "cxDBRadioGroup2",
     .campo = "CAMBIO",
     .legenda = "Câmbio",
     .itens = {{"Negociado", "N"}, {"Movimentação Índice", "M"}},
     .colunas = 2},
    {"Panel1", T::Date, "cxDBDateEdit2", "DATA_TAXA_CAMBIO", "Data Câmbio"},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdit7",
     .campo = "VALOR_TAXA_CAMBIO",
     .legenda = "Valor Câmbio",
     .decimais = 4},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdit8",
     .campo = "VALOR_FRETE",
     .legenda = "Frete",
     .decimais = 3},
    {"TabSheet2", T::Memo, "DBMemo1", "OBSERVACAO_EXPEDICAO", "Observação Expedição"},
};

}  // namespace

TF_OrdemVendaExportacaoDetalheContainer::TF_OrdemVendaExportacaoDetalheContainer(
    db::TDataSource& Container)
    : container_(Container) {
  SetCaption("Detalhes Container");
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  auto aba = [this](const char* nome, const char* legenda) {
    auto* t = vcl::Create<vcl::TTabSheet>(*this, nome);
    t->SetPageControl(PageControl1);
    t->SetCaption(legenda);
    return t;
  };
  TabSheet1 = aba("TabSheet1", "Produtos");
  TabSheet2 = aba("TabSheet2", "Observação Expedição");
  TabSheet3 = aba("TabSheet3", "Certificados");
  TabSheet4 = aba("TabSheet4", "Exportação Indireta");
  tabShiping = aba("tabShiping", "Shipping Marks");
  const framework::Controles c = framework::CriaControles(*this, &Container, kCabecalho);
  c.Liga(cxDBRadioGroup1, "cxDBRadioGroup1");
  cxDBRadioGroup1->OnClick = [this](vcl::TObject* s) { cxDBRadioGroup1Click(s); };
  auto botao = [this](const char* nome, const char* dica) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(TabSheet1);
    b->SetHint(dica);
    b->SetShowHint(true);
    return b;
  };
  b_adiciona = botao("b_adiciona", "Inclui Item");
  b_exclui = botao("b_exclui", "Exclui Item");
  b_altera = botao("b_altera", "Altera Item");
  FirstTabField = c.Obtem<vcl::TDBEdit>("DBEdit1");
}

void TF_OrdemVendaExportacaoDetalheContainer::cxDBRadioGroup1Click(vcl::TObject*) {
  db::TDataSet* ds = container_.DataSet();
  if (ds == nullptr || !ds->Active()) return;
  if (ds->State() != db::dsEdit && ds->State() != db::dsInsert) return;
  const std::string tipo = ds->FieldByName("TIPO_ESTUFAGEM").AsString();
  ds->FieldByName("DESC_TIPO_ESTUFAGEM")
      .SetAsString(tipo == "L"   ? "Local"
                   : tipo == "T" ? "Armazem"
                                 : "Ambos");
}
