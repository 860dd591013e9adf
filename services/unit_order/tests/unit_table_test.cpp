#include "unit_order/unit_table.h"

#include <gtest/gtest.h>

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
// interfaces in two places of the order with the cargo and NF-e ports between
// them (after the postal-code lookup), freight payment and the endorsement
// interface after.
TEST(UnitTable, PilotsRegisterInTheTablesOrder) {
  UnitTable table(Library::kOstrivel);
  BindUnits(table, Library::kOstrivel);
  table.Initialize();
  std::vector<std::string> ports;
  for (const soap::TInterfaceInfo* info : soap::InvRegistry().Interfaces()) {
    ports.emplace_back(info->name);
  }
  EXPECT_EQ(ports, (std::vector<std::string>{
                       "SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                       "SiviraFullWebServiceHttpPost", "LeitorCarnesWS", "IVQZCep", "ICargas",
                       "INFe", "InvoiceCareServicesSoap", "IVQZ", "VisiLog_Rotas_PRO_WSSoap",
                       "WSTransacional", "ATMWebSvrPortType"}));
  // 64 route-monitoring calls, 3 + 4 of the traceability reader and the
  // postal-code lookup, 1,056 of the cargo port, 405 of the NF-e port,
  // 5 + 4 + 3 + 10 of the others and 2 of the endorsement interface.
  EXPECT_EQ(soap::RegistryLog().Size(), 1556u);
  table.Finalize();
}

}  // namespace
}  // namespace unit_order
