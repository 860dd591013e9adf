#include "unit_order/bindings.h"

#include "InvoiceCareServices1.h"
#include "SiviraFullWebService.h"
#include "UDeDadosParaJSON.h"
#include "U_AverbacaoSeguroATM.h"
#include "U_RoterizacaoVisilogWS.h"
#include "WSCargas.h"
#include "WSIntegracaoSafeTrace.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

namespace unit_order {

namespace {
void Nothing() {}
}  // namespace

void BindUnits(UnitTable& table, Library library) {
  for (const char* slot : {"NFe", "CTe", "MDFe"}) {
    table.Bind(slot, Nothing, Nothing);
  }
  table.Bind("RouteMonitoring", SiviraFullWebService::Initialization,
             SiviraFullWebService::Finalization);
  table.Bind("WSIntegracaoSafeTrace", WSIntegracaoSafeTrace::Initialization,
             WSIntegracaoSafeTrace::Finalization);
  table.Bind("WS_CEP", WS_CEP::Initialization, WS_CEP::Finalization);
  table.Bind("WSCargas", WSCargas::Initialization, WSCargas::Finalization);
  table.Bind("InvoiceCareServices1", InvoiceCareServices1::Initialization,
             InvoiceCareServices1::Finalization);
  table.Bind("WS_MDE", WS_MDE::Initialization, WS_MDE::Finalization);
  table.Bind("U_RoterizacaoVisilogWS", U_RoterizacaoVisilogWS::Initialization,
             U_RoterizacaoVisilogWS::Finalization);
  table.Bind("WS_PamCard", WS_PamCard::Initialization, WS_PamCard::Finalization);
  if (library == Library::kOstrivel) {
    table.Bind("U_AverbacaoSeguroATM", U_AverbacaoSeguroATM::Initialization,
               U_AverbacaoSeguroATM::Finalization);
  }
  table.Bind("UDeDadosParaJSON", UDeDadosParaJSON::Initialization,
             UDeDadosParaJSON::Finalization);
}

}  // namespace unit_order
