#include "U_OrdemVendaDetalheExigencia.h"

#include "U_NAVIR.h"
#include "detail/comum.h"

namespace {

constexpr const char* kColunas[] = {"ID_ORDEM_VENDA_EXIGENCIA", "OBSERVACAO"};

}  // namespace

TF_OrdemVendaDetalheExigencia::TF_OrdemVendaDetalheExigencia() {
  SetCaption("Exigências Ordem Venda");
  for (vcl::TSpeedButton* b : {B_Localiza, B_Filtro, B_Print}) b->SetVisible(false);
  B_Novo->OnClick = [this](vcl::TObject* s) { B_NovoClick(s); };

  cxGrid1 = vcl::Create<vcl::TcxGrid>(*this, "cxGrid1");
  cxGrid1->SetParent(this);
  cxGrid1->SetAlign(vcl::TAlign::alClient);
  cxGrid1DBTableView1 = vcl::Create<vcl::TcxGridDBTableView>(*this, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDataSource(DS_MainTable.get());
  cxGrid1DBTableView1->SetKeyFieldNames("ID_ORDEM_VENDA_EXIGENCIA");
  cxGrid1DBTableView1->OptionsData().editing = false;
  cxGrid1DBTableView1->OptionsData().inserting = false;
  cxGrid1DBTableView1->OptionsData().deleting = false;
  cxGrid1->Levels().Add().SetGridView(cxGrid1DBTableView1);
  for (auto [campo, titulo] :
       {std::pair{"ID_ORDEM_VENDA_EXIGENCIA", "Código"}, std::pair{"OBSERVACAO", "Observação"}}) {
    vcl::TcxGridDBColumn* coluna =
        cxGrid1DBTableView1->CreateColumn(std::string("cxGrid1DBTableView1") + campo);
    coluna->SetFieldName(campo);
    coluna->SetCaption(titulo);
    coluna->SetEditing(false);
  }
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
