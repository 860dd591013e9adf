// BindUnits apart from the shared bindings, so that a library that binds
// only those (Ostrivel_2) links none of Ostrivel's own units.
#include "U_AverbacaoSeguroATM.h"
#include "unit_order/bindings.h"

namespace unit_order {

void BindUnits(UnitTable& table, Library library) {
  BindSharedUnits(table);
  if (library == Library::kOstrivel) {
    table.Bind("U_AverbacaoSeguroATM", U_AverbacaoSeguroATM::Initialization,
               U_AverbacaoSeguroATM::Finalization);
  }
}

}  // namespace unit_order
