#include "U_OrdemVendaExportacaoDetalheInvoice.h"

TF_OrdemVendaExportacaoDetalheInvoice::TF_OrdemVendaExportacaoDetalheInvoice(
    db::TDataSource& Invoice) {
  SetCaption("Detalhes Invoice");
  auto campo = [&](const char* nome, const char* legenda, const char* coluna) {
    auto* label = vcl::Create<vcl::TLabel>(*this, std::string("lb") + nome);
    label->SetParent(this);
    label->SetCaption(legenda);
    return vcl::CreateBound<vcl::TDBEdit>(*this, nome, this, &Invoice, coluna);
  };
  DBEdit3 = campo("DBEdit3", "Invoice", "NUMERO_INVOICE");
  DBEdit10 = campo("DBEdit10", "Empresa Faturamento", "CODIGO_EMPRESA_FATURAMENTO");
  SpeedButton4 = vcl::Create<vcl::TSpeedButton>(*this, "SpeedButton4");
  SpeedButton4->SetParent(this);
  vcl::CreateBound<vcl::TDBText>(*this, "dtEmpresaFaturamento", this, &Invoice,
                                 "DESC_EMPRESA_FATURAMENTO");
  FirstTabField = DBEdit3;
}
