// The registrations of the freight-payment binding and of the five
// registration-only interfaces, call for call, written out by hand from what
// each service's registration is.
#include <gtest/gtest.h>

#include "InvoiceCareServices1.h"
#include "SiviraFullWebService.h"
#include "U_RoterizacaoVisilogWS.h"
#include "WSIntegracaoSafeTrace.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

namespace {

std::string Q(std::string_view text) { return "\"" + std::string(text) + "\""; }

struct Case {
  const char* unit;
  soap::Registration registration;
  std::vector<std::string> calls;
};

TEST(Registration, EveryUnitCallForCall) {
  const std::string pam = Q(OST_SOAP_PAMCARD_NAMESPACE);
  const std::string svc(OST_SOAP_SERVICE_ROOT);
  const std::vector<Case> cases = {
      {"WS_PamCard",
       WS_PamCard::Register,
       {
           "RegisterInterface(WSTransacional, " + pam + ", \"\", \"\", \"\")",
           R"(RegisterDefaultSOAPAction(WSTransacional, ""))",
           "RegisterInvokeOptions(WSTransacional, ioDocument)",
           R"(RegisterMethodInfo(WSTransacional, "execute", "", "[ReturnName="return"]", 9))",
           R"(RegisterParamInfo(WSTransacional, "execute", "arg0", "", "", 8))",
           R"(RegisterParamInfo(WSTransacional, "execute", "return", "", "[ArrayItemName="fields"]", 8))",
           "RegisterXSInfo(responseTO, " + pam + ", \"responseTO\", \"\")",
           "RegisterXSClass(requestTO, " + pam + ", \"requestTO\", \"\", false, ocDefault)",
           R"(RegisterExternalPropName(requestTO, "fields", "[ArrayItemName="fields"]"))",
           "RegisterXSClass(fieldTO, " + pam + ", \"fieldTO\", \"\", false, ocDefault)",
       }},
      {"WSIntegracaoSafeTrace",
       WSIntegracaoSafeTrace::Register,
       {
           "RegisterInterface(LeitorCarnesWS, " + Q(OST_SOAP_SAFETRACE_ROOT) +
               ", \"UTF-8\", \"\", \"\")",
           R"(RegisterDefaultSOAPAction(LeitorCarnesWS, ""))",
           "RegisterInvokeOptions(LeitorCarnesWS, ioDocument)",
       }},
      {"WS_CEP",
       WS_CEP::Register,
       {
           R"(RegisterInterface(IVQZCep, "urn:U_VQZ-IVQZCep", "utf-8", "", ""))",
           R"(RegisterDefaultSOAPAction(IVQZCep, "urn:U_VQZ-IVQZCep#%operationName%"))",
           R"(RegisterXSClass(CepStruct, "urn:ActionWebService", "CepStruct", "", false, ocDefault))",
           R"(RegisterXSInfo(CepStructArray, "urn:ActionWebService", "CepStructArray", ""))",
       }},
      {"InvoiceCareServices1",
       InvoiceCareServices1::Register,
       {
           "RegisterInterface(InvoiceCareServicesSoap, " + Q(svc) + ", \"utf-8\", \"\", \"\")",
           "RegisterDefaultSOAPAction(InvoiceCareServicesSoap, " + Q(svc + "%operationName%") + ")",
           "RegisterInvokeOptions(InvoiceCareServicesSoap, ioDocument)",
           "RegisterXSInfo(ObterDadosNFeResult, " + Q(svc) + ", \"ObterDadosNFeResult\", \"\")",
           "RegisterXSInfo(ObterListagemNFeResult, " + Q(svc) +
               ", \"ObterListagemNFeResult\", \"\")",
       }},
      {"WS_MDE",
       WS_MDE::Register,
       {
           R"(RegisterInterface(IVQZ, "urn:U_VQZ-IVQZ", "utf-8", "", ""))",
           R"(RegisterDefaultSOAPAction(IVQZ, "urn:U_VQZ-IVQZ#%operationName%"))",
           R"(RegisterXSClass(NFeStruct, "urn:U_VQZ", "NFeStruct", "", false, ocDefault))",
           R"(RegisterXSInfo(NFeStructArray, "urn:U_VQZ", "NFeStructArray", ""))",
       }},
      {"U_RoterizacaoVisilogWS",
       U_RoterizacaoVisilogWS::Register,
       {
           "RegisterInterface(VisiLog_Rotas_PRO_WSSoap, " + Q(svc) + ", \"utf-8\", \"\", \"\")",
           "RegisterDefaultSOAPAction(VisiLog_Rotas_PRO_WSSoap, " + Q(svc + "%operationName%") +
               ")",
           "RegisterInvokeOptions(VisiLog_Rotas_PRO_WSSoap, ioDocument)",
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soap::RecordedCalls(c.registration), c.calls) << c.unit;
  }
}

TEST(Registration, LookUpsAfterTheRegistration) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  for (soap::Registration r :
       {WS_PamCard::Register, WSIntegracaoSafeTrace::Register, WS_CEP::Register,
        InvoiceCareServices1::Register, WS_MDE::Register, U_RoterizacaoVisilogWS::Register}) {
    r(inv, rem);
  }
  using soap::TIntfInvokeOption;
  // The two application-server ports are rpc style; the others document style.
  EXPECT_TRUE(inv.InvokeOptions(WS_CEP::IVQZCep::InterfaceInfo()).Empty());
  EXPECT_TRUE(inv.InvokeOptions(WS_MDE::IVQZ::InterfaceInfo()).Empty());
  EXPECT_TRUE(inv.InvokeOptions(WS_PamCard::WSTransacional::InterfaceInfo())
                  .Contains(TIntfInvokeOption::ioDocument));
  EXPECT_EQ(inv.SOAPAction(WS_MDE::IVQZ::InterfaceInfo(), "XmlArmazenado"),
            "urn:U_VQZ-IVQZ#XmlArmazenado");
  EXPECT_EQ(inv.SOAPAction(WSIntegracaoSafeTrace::LeitorCarnesWS::InterfaceInfo(), "xml"), "");
  EXPECT_EQ(inv.SOAPAction(InvoiceCareServices1::InvoiceCareServicesSoap::InterfaceInfo(),
                           "ObterDadosNFe"),
            std::string(OST_SOAP_SERVICE_ROOT) + "ObterDadosNFe");
  EXPECT_EQ(inv.ReturnName(WS_PamCard::WSTransacional::InterfaceInfo(), "execute"), "return");
  EXPECT_EQ(rem.FindClass("urn:ActionWebService", "CepStruct"), &WS_CEP::CepStruct::ClassInfo());
  EXPECT_EQ(rem.FindType("urn:U_VQZ", "NFeStructArray"), &WS_MDE::typeinfo::NFeStructArray);
  EXPECT_EQ(rem.FindClass("urn:U_VQZ-IVQZ", "NFeStruct"), nullptr);
  EXPECT_EQ(rem.ArrayItemName(WS_PamCard::requestTO::ClassInfo(), "fields"), "fields");
}

TEST(Registration, GuardOfEachUnit) {
  struct Unit {
    void (*init)();
    void (*fini)();
    std::size_t calls;
  };
  // At load each runs once; a second initialization in the same load is
  // ignored, and the finalization only re-arms the guard.
  const soap::RegistryRecorder recorder;
  for (const Unit& u :
       {Unit{SiviraFullWebService::Initialization, SiviraFullWebService::Finalization, 64},
        Unit{WS_PamCard::Initialization, WS_PamCard::Finalization, 10},
        Unit{WSIntegracaoSafeTrace::Initialization, WSIntegracaoSafeTrace::Finalization, 3},
        Unit{WS_CEP::Initialization, WS_CEP::Finalization, 4},
        Unit{InvoiceCareServices1::Initialization, InvoiceCareServices1::Finalization, 5},
        Unit{WS_MDE::Initialization, WS_MDE::Finalization, 4},
        Unit{U_RoterizacaoVisilogWS::Initialization, U_RoterizacaoVisilogWS::Finalization, 3}}) {
    const std::size_t start = recorder.Size();
    u.init();
    u.init();
    u.fini();
    u.init();
    EXPECT_EQ(recorder.Size() - start, u.calls);
    u.fini();
    u.fini();
    u.init();
    EXPECT_EQ(recorder.Size() - start, 2 * u.calls);
  }
}

}  // namespace
