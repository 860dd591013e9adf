#include "U_OrdemVendaDetalheExigencia.h"

#include "Grades.h"
#include "U_NAVIR.h"
#include "detail/comum.h"

namespace {

constexpr const char* kColunas[] = {"ID_ORDEM_VENDA_EXIGENCIA", "OBSERVACAO"};

}  // namespace

TF_OrdemVendaDetalheExigencia::TF_OrdemVendaDetalheExigencia() {
  SetCaption("Exigências Ordem Venda");
  for (vcl::TSpeedButton* b : {B_Localiza, B_Filtro, B_Print}) b->SetVisible(false);
  B_Novo->OnClick = [this](vcl::TObject* s) { B_NovoClick(s); };

  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid1",
               .lugar = "",
               .nome = "cxGrid1DBTableView1",
               .fonte = DS_MainTable.get(),
               .chave = "ID_ORDEM_VENDA_EXIGENCIA",
               .colunas = {{"ID_ORDEM_VENDA_EXIGENCIA", "Código"}, {"OBSERVACAO", "Observação"}},
               .leitura = true}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(cxGrid1DBTableView1, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->OnDblClick = [this](vcl::TObject* s) {
    if (B_Altera->Enabled()) B_AlteraClick(s);
  };
  cxGridTV = cxGrid1DBTableView1;

  MainTable->SQL().SetText(
      "SELECT ID_ORDEM_VENDA_EXIGENCIA, OBSERVACAO\n"
      "  FROM NAVIR_VEN.ORDEM_VENDA_EXIGENCIA\n"
      "/* Clausula WHERE */\n"
      "/* Clausula ORDER BY */\n"
      "ORDER BY ID_ORDEM_VENDA_EXIGENCIA");
  MainTable->AfterInsert = [this](db::TDataSet& ds) { MainTableAfterInsert(ds); };
  ordem::MontaUpd(*UPD_MainTable, {.marca = "/*PRG #7313*/",
                                   .tabela = "NAVIR_VEN.ORDEM_VENDA_EXIGENCIA",
                                   .chave = "ID_ORDEM_VENDA_EXIGENCIA",
                                   .colunas = kColunas});
}

void TF_OrdemVendaDetalheExigencia::FormCreate(vcl::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  Detalhe = vcl::Create<TF_OrdemVendaDetalheExigenciaDetalhe>(
      *this, "F_OrdemVendaDetalheExigenciaDetalhe", *DS_MainTable);
}

void TF_OrdemVendaDetalheExigencia::FormDestroy(vcl::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  if (TF_OrdemVendaDetalheExigenciaDetalhe* detalhe = Detalhe.Get()) detalhe->Free();
}

void TF_OrdemVendaDetalheExigencia::B_NovoClick(vcl::TObject*) {
  Detalhe.Get()->NovoRegistro(*MainTable);
}

void TF_OrdemVendaDetalheExigencia::B_AlteraClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  Detalhe.Get()->AlteraRegistro(*MainTable);
}

void TF_OrdemVendaDetalheExigencia::B_ExcluiClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  Detalhe.Get()->ExcluiRegistro(*MainTable, true, 0);
}

void TF_OrdemVendaDetalheExigencia::MainTableAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("ID_ORDEM_VENDA_EXIGENCIA")
      .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_PERMISSAO_PRODUTO"));
}
