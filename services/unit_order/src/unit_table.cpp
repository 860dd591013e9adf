#include "unit_order/unit_table.h"

#include <array>

namespace unit_order {

namespace {

// The load order: route monitoring; the traceability reader and the
// postal-code lookup; cargo; NF-e; CT-e; MDF-e; the NF-e data service, the
// application server's NF-e interface and the route planner; freight payment;
// the cargo-insurance endorsement interface (Ostrivel only); the bank-slip
// field-mapping lists.
constexpr std::array<UnitSlot, 13> kOrder = {{
    {"RouteMonitoring", false},
    {"WSIntegracaoSafeTrace", false},
    {"WS_CEP", false},
    {"WSCargas", false},
    {"WSNFe", false},
    {"WSCTe", false},
    {"WSMDFe", false},
    {"InvoiceCareServices1", false},
    {"WS_MDE", false},
    {"U_RoterizacaoVisilogWS", false},
    {"WS_PamCard", false},
    {"U_AverbacaoSeguroATM", true},
    {"UDeDadosParaJSON", false},
}};

std::string UnknownSlot(std::string_view slot) {
  return "The unit table has no slot " + std::string(slot);
}
std::string BoundTwice(std::string_view slot) {
  return "Unit slot " + std::string(slot) + " is bound twice";
}
std::string NotBound(std::string_view slot) {
  return "No initialization is bound to unit slot " + std::string(slot);
}

}  // namespace

std::span<const UnitSlot> UnitOrder() { return kOrder; }

std::vector<std::string_view> SlotsOf(Library library) {
  std::vector<std::string_view> names;
  for (const UnitSlot& slot : kOrder) {
    if (!slot.ostrivel_only || library == Library::kOstrivel) names.push_back(slot.name);
  }
  return names;
}

UnitTable::UnitTable(Library library) {
  for (std::string_view name : SlotsOf(library)) slots_.push_back({name});
}

void UnitTable::Bind(std::string_view slot, Entry initialization, Entry finalization) {
  for (Slot& s : slots_) {
    if (s.name != slot) continue;
    if (s.initialization || s.finalization) throw EUnitTableError(BoundTwice(slot));
    s.initialization = initialization;
    s.finalization = finalization;
    return;
  }
  throw EUnitTableError(UnknownSlot(slot));
}

void UnitTable::Initialize() {
  for (const Slot& s : slots_) {
    if (!s.initialization || !s.finalization) throw EUnitTableError(NotBound(s.name));
  }
  while (initialized_ < slots_.size()) {
    slots_[initialized_].initialization();
    ++initialized_;
  }
}

void UnitTable::Finalize() {
  while (initialized_ > 0) {
    --initialized_;
    slots_[initialized_].finalization();
  }
}

}  // namespace unit_order
