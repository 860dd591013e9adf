// A module standing in for one library: its unit table with the bindings
// that exist bound to their slots, reached through a few C entry points.
#include <algorithm>
#include <string>

#include "SiviraFullWebService.h"
#include "UDeDadosParaJSON.h"
#include "WSCargas.h"
#include "WS_PamCard.h"
#include "unit_order/bindings.h"
#include "unit_order/unit_table.h"

namespace {

unit_order::UnitTable& Table() {
  static unit_order::UnitTable table = [] {
    unit_order::UnitTable t(OST_MODULE_LIBRARY);
    unit_order::BindUnits(t, OST_MODULE_LIBRARY);
    return t;
  }();
  return table;
}

// The record of this module's registrations, from its load on.
soap::RegistryRecorder& Recorder() {
  static soap::RegistryRecorder recorder;
  return recorder;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ost_test_load() {
  Recorder();
  Table().Initialize();
}
__attribute__((visibility("default"))) void ost_test_unload() { Table().Finalize(); }
__attribute__((visibility("default"))) int ost_test_log_size() {
  return static_cast<int>(Recorder().Size());
}
// 1 when this module's registry answers the freight-payment request with this
// module's own class, 0 when it has no such class.
__attribute__((visibility("default"))) int ost_test_finds_own_request() {
  const soap::TClassInfo* found =
      soap::RemClassRegistry().FindClass(OST_SOAP_PAMCARD_NAMESPACE, "requestTO");
  return found == nullptr ? 0 : found == &WS_PamCard::requestTO::ClassInfo() ? 1 : -1;
}
// 1 when this module's registry answers the cargo integration record with this
// module's own type class, 0 when it has no such class.
__attribute__((visibility("default"))) int ost_test_finds_own_cargo_record() {
  const soap::TClassInfo* found = soap::RemClassRegistry().FindClass(
      std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/Dominio.ObjetosDeValor.WebService.Carga",
      "CargaIntegracao");
  return found == nullptr ? 0 : found == &WSCargas::CargaIntegracao2::ClassInfo() ? 1 : -1;
}
// 1 when this module's registration log opens with the route monitoring's
// calls, as its unit runs first.
__attribute__((visibility("default"))) int ost_test_route_monitoring_first() {
  const std::vector<std::string> own = soap::RecordedCalls(SiviraFullWebService::Register);
  const std::vector<std::string> log = Recorder().Lines();
  return log.size() >= own.size() && std::equal(own.begin(), own.end(), log.begin()) ? 1 : 0;
}
// The number of bank-slip entries this module's lists hold.
__attribute__((visibility("default"))) int ost_test_bank_slip_entries() {
  using namespace UDeDadosParaJSON;
  int entries = 0;
  for (const auto* list :
       {&CamposTitulo, &CamposImpressao, &CamposCedente, &CamposConta, &CamposConvenio}) {
    if (*list) entries += (*list)->Count();
  }
  return entries;
}
__attribute__((visibility("default"))) int ost_test_interfaces() {
  return static_cast<int>(soap::InvRegistry().Interfaces().size());
}
// The operations of the port types this module's registry holds.
__attribute__((visibility("default"))) int ost_test_operations() {
  int operations = 0;
  for (const soap::TInterfaceInfo* info : soap::InvRegistry().Interfaces()) {
    operations += static_cast<int>(info->methods.size());
  }
  return operations;
}
// The names of those port types in registration order, separated by blanks.
__attribute__((visibility("default"))) const char* ost_test_ports() {
  static std::string names;
  names.clear();
  for (const soap::TInterfaceInfo* info : soap::InvRegistry().Interfaces()) {
    if (!names.empty()) names += ' ';
    names += info->name;
  }
  return names.c_str();
}
}
