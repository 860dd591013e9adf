#include "unit_order/unit_table.h"

#include <gtest/gtest.h>

#include <map>

#include "InvoiceCareServices1.h"
#include "SiviraFullWebService.h"
#include "U_AverbacaoSeguroATM.h"
#include "U_RoterizacaoVisilogWS.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSIntegracaoSafeTrace.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"
#include "soap/registries.h"
#include "unit_order/bindings.h"

namespace unit_order {
namespace {

std::vector<std::string> events;

template <int N>
void Init() {
  events.push_back("init " + std::to_string(N));
}
template <int N>
void Fini() {
  events.push_back("fini " + std::to_string(N));
}
void Failing() { throw rtl::Exception("boom"); }

using Entries = std::pair<UnitTable::Entry, UnitTable::Entry>;
const Entries kEntries[] = {{Init<0>, Fini<0>},  {Init<1>, Fini<1>},   {Init<2>, Fini<2>},
                            {Init<3>, Fini<3>},  {Init<4>, Fini<4>},   {Init<5>, Fini<5>},
                            {Init<6>, Fini<6>},  {Init<7>, Fini<7>},   {Init<8>, Fini<8>},
                            {Init<9>, Fini<9>},  {Init<10>, Fini<10>}, {Init<11>, Fini<11>},
                            {Init<12>, Fini<12>}};

// Binds the i-th slot of the library to Init<i> and Fini<i>.
void BindAll(UnitTable& table, Library library) {
  std::vector<std::string_view> slots = SlotsOf(library);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    table.Bind(slots[i], kEntries[i].first, kEntries[i].second);
  }
}

TEST(UnitOrder, SlotsOfBothLibraries) {
  const std::vector<std::string_view> ostrivel = {"RouteMonitoring", "WSIntegracaoSafeTrace",
                                                  "WS_CEP",          "WSCargas",
                                                  "WSNFe",           "WSCTe",
                                                  "WSMDFe",          "InvoiceCareServices1",
                                                  "WS_MDE",          "U_RoterizacaoVisilogWS",
                                                  "WS_PamCard",      "U_AverbacaoSeguroATM",
                                                  "UDeDadosParaJSON"};
  EXPECT_EQ(SlotsOf(Library::kOstrivel), ostrivel);
  std::vector<std::string_view> ostrivel_2 = ostrivel;
  ostrivel_2.erase(ostrivel_2.begin() + 11);
  EXPECT_EQ(SlotsOf(Library::kOstrivel2), ostrivel_2);
}

TEST(UnitTable, InitInOrderFiniInReverse) {
  events.clear();
  UnitTable table(Library::kOstrivel2);
  BindAll(table, Library::kOstrivel2);
  table.Initialize();
  table.Finalize();
  table.Finalize();  // nothing left to finalize
  ASSERT_EQ(events.size(), 24u);
  EXPECT_EQ(events.front(), "init 0");
  EXPECT_EQ(events[11], "init 11");
  EXPECT_EQ(events[12], "fini 11");
  EXPECT_EQ(events.back(), "fini 0");
}

TEST(UnitTable, FailedInitializationLeavesTheEarlierOnesToFinalize) {
  events.clear();
  UnitTable table(Library::kOstrivel);
  std::vector<std::string_view> slots = SlotsOf(Library::kOstrivel);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    table.Bind(slots[i], i == 2 ? Failing : kEntries[i].first, kEntries[i].second);
  }
  EXPECT_THROW(table.Initialize(), rtl::Exception);
  table.Finalize();
  EXPECT_EQ(events, (std::vector<std::string>{"init 0", "init 1", "fini 1", "fini 0"}));
}

TEST(UnitTable, BindingErrors) {
  struct Case {
    Library library;
    std::string slot;
    std::string message;
  };
  for (const Case& c : {Case{Library::kOstrivel2, "U_AverbacaoSeguroATM",
                             "The unit table has no slot U_AverbacaoSeguroATM"},
                        Case{Library::kOstrivel, "Nowhere", "The unit table has no slot Nowhere"},
                        Case{Library::kOstrivel, "WS_CEP", "Unit slot WS_CEP is bound twice"}}) {
    UnitTable table(c.library);
    table.Bind("WS_CEP", Init<0>, Fini<0>);
    try {
      table.Bind(c.slot, Init<1>, Fini<1>);
      ADD_FAILURE() << c.slot;
    } catch (const EUnitTableError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  UnitTable table(Library::kOstrivel);
  events.clear();
  table.Bind("WS_CEP", Init<0>, Fini<0>);
  try {
    table.Initialize();
    FAIL();
  } catch (const EUnitTableError& e) {
    EXPECT_EQ(e.Message(), "No initialization is bound to unit slot RouteMonitoring");
  }
  EXPECT_TRUE(events.empty());
}

// The bindings in their slots: route monitoring first, the registration-only
// interfaces in two places of the order with the four transport-management
// ports between them (after the postal-code lookup), freight payment and the
// endorsement interface after; the bank-slip lists, which register nothing,
// come last.
TEST(UnitTable, OstrivelsLoadRegistersEveryPortInTheTablesOrder) {
  const soap::RegistryRecorder recorder;
  UnitTable table(Library::kOstrivel);
  BindUnits(table, Library::kOstrivel);
  table.Initialize();
  std::vector<std::string> ports;
  std::size_t operations = 0;
  for (const soap::TInterfaceInfo* info : soap::InvRegistry().Interfaces()) {
    ports.emplace_back(info->name);
    operations += info->methods.size();
  }
  EXPECT_EQ(ports, (std::vector<std::string>{
                       "SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                       "SiviraFullWebServiceHttpPost", "LeitorCarnesWS", "IVQZCep", "ICargas",
                       "INFe", "ICTe", "IMDFe", "InvoiceCareServicesSoap", "IVQZ",
                       "VisiLog_Rotas_PRO_WSSoap", "WSTransacional", "ATMWebSvrPortType"}));
  EXPECT_EQ(operations, 269u);
  // 64 route-monitoring calls, 3 + 4 of the traceability reader and the
  // postal-code lookup, 1,056 of the cargo port, 405 of the NF-e port, 557 of
  // the CT-e port, 206 of the MDF-e port, 5 + 4 + 3 + 10 of the others and 2
  // of the endorsement interface.
  EXPECT_EQ(recorder.Size(), 2319u);
  table.Finalize();
}

// Each binding's registration on registries of its own: the members of the
// contract classes it registers, a contract that several bindings register
// counted once for each, by their XML options.
TEST(UnitTable, MembersOfEveryBindingsContractsByXMLOptions) {
  const soap::Registration registrations[] = {SiviraFullWebService::Register,
                                              WSIntegracaoSafeTrace::Register,
                                              WS_CEP::Register,
                                              WSCargas::Register,
                                              WSNFe::Register,
                                              WSCTe::Register,
                                              WSMDFe::Register,
                                              InvoiceCareServices1::Register,
                                              WS_MDE::Register,
                                              U_RoterizacaoVisilogWS::Register,
                                              WS_PamCard::Register,
                                              U_AverbacaoSeguroATM::Register};
  std::map<int, int> by_options;
  int members = 0;
  for (const soap::Registration registration : registrations) {
    soap::TInvokableRegistry inv;
    soap::TRemotableClassRegistry rem;
    registration(inv, rem);
    for (const soap::TRemRegEntry& e : rem.Entries()) {
      if (e.info->kind != soap::TypeKind::kClass) continue;
      for (const soap::TPropInfo& p : static_cast<const soap::TClassInfo*>(e.info)->props) {
        ++by_options[p.xml_options];
        ++members;
      }
    }
  }
  EXPECT_EQ(members, 4988);
  // optional and nillable; optional; none; nillable; optional and
  // unqualified; ref; optional, unbounded, nillable and unqualified.
  EXPECT_EQ(by_options, (std::map<int, int>{
                            {5, 2994}, {1, 1768}, {0, 138}, {4, 82}, {9, 3}, {128, 2}, {15, 1}}));
}

}  // namespace
}  // namespace unit_order
