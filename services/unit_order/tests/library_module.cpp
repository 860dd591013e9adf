// A module standing in for one library: its unit table with the bindings
// that exist bound to their slots, reached through a few C entry points.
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

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ost_test_load() { Table().Initialize(); }
__attribute__((visibility("default"))) void ost_test_unload() { Table().Finalize(); }
__attribute__((visibility("default"))) int ost_test_log_size() {
  return static_cast<int>(soap::RegistryLog().Size());
}
// 1 when this module's registry answers the freight-payment request with this
// module's own class, 0 when it has no such class.
__attribute__((visibility("default"))) int ost_test_finds_own_request() {
  const soap::TClassInfo* found =
      soap::RemClassRegistry().FindClass(OST_SOAP_PAMCARD_NAMESPACE, "requestTO");
  return found == nullptr ? 0 : found == &WS_PamCard::requestTO::ClassInfo() ? 1 : -1;
}
__attribute__((visibility("default"))) int ost_test_interfaces() {
  return static_cast<int>(soap::InvRegistry().Interfaces().size());
}
}
