#include "unit_order/bindings.h"

#include "InvoiceCareServices1.h"
#include "SiviraFullWebService.h"
#include "UDeDadosParaJSON.h"
#include "U_RoterizacaoVisilogWS.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSIntegracaoSafeTrace.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

namespace unit_order {

void BindSharedUnits(UnitTable& table) {
  table.Bind("RouteMonitoring", SiviraFullWebService::Initialization,
             SiviraFullWebService::Finalization);
  table.Bind("WSIntegracaoSafeTrace", WSIntegracaoSafeTrace::Initialization,
             WSIntegracaoSafeTrace::Finalization);
  table.Bind("WS_CEP", WS_CEP::Initialization, WS_CEP::Finalization);
  table.Bind("WSCargas", WSCargas::Initialization, WSCargas::Finalization);
  table.Bind("WSNFe", WSNFe::Initialization, WSNFe::Finalization);
  table.Bind("WSCTe", WSCTe::Initialization, WSCTe::Finalization);
  table.Bind("WSMDFe", WSMDFe::Initialization, WSMDFe::Finalization);
  table.Bind("InvoiceCareServices1", InvoiceCareServices1::Initialization,
             InvoiceCareServices1::Finalization);
  table.Bind("WS_MDE", WS_MDE::Initialization, WS_MDE::Finalization);
  table.Bind("U_RoterizacaoVisilogWS", U_RoterizacaoVisilogWS::Initialization,
             U_RoterizacaoVisilogWS::Finalization);
  table.Bind("WS_PamCard", WS_PamCard::Initialization, WS_PamCard::Finalization);
  table.Bind("UDeDadosParaJSON", UDeDadosParaJSON::Initialization, UDeDadosParaJSON::Finalization);
}

}  // namespace unit_order
