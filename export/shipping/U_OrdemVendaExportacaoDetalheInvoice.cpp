#include "U_OrdemVendaExportacaoDetalheInvoice.h"

TF_OrdemVendaExportacaoDetalheInvoice::TF_OrdemVendaExportacaoDetalheInvoice(
    db::TDataSource& Invoice) {
  SetCaption("Detalhes Invoice");
  auto campo = [&](const char* nome, const char* legenda, const char* coluna) {
    auto* label = vcl::Create<vcl::TLabel>(*this, std::string("lb") + nome);
    label->SetParent(this);
    label->SetCaption(legenda);
    auto* edit = vcl::Create<vcl::TDBEdit>(*this, nome);
    edit->SetParent(this);
    edit->SetDataSource(&Invoice);
    edit->SetDataField(coluna);
    return edit;
  };
  DBEdit3 = campo("DBEdit3", "Invoice", "NUMERO_INVOICE");
  DBEdit10 = campo("DBEdit10", "Empresa Faturamento", "CODIGO_EMPRESA_FATURAMENTO");
  SpeedButton4 = vcl::Create<vcl::TSpeedButton>(*this, "SpeedButton4");
  SpeedButton4->SetParent(this);
  auto* empresa = vcl::Create<vcl::TDBText>(*this, "dtEmpresaFaturamento");
  empresa->SetParent(this);
  empresa->SetDataSource(&Invoice);
  empresa->SetDataField("DESC_EMPRESA_FATURAMENTO");
  FirstTabField = DBEdit3;
}
