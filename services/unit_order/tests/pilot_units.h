// Binds the bindings that exist so far to their slots of a unit table, and
// slots whose units are still to come to empty entries.
#pragma once

#include "unit_order/unit_table.h"

namespace unit_order::testing {

void BindPilots(UnitTable& table, Library library);

}  // namespace unit_order::testing
