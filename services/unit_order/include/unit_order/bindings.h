// Binds the units of a library that exist so far to their slots of its unit
// table, and slots whose units are still to come to empty entries. Both
// libraries and the tests take their bindings from here.
#pragma once

#include "unit_order/unit_table.h"

namespace unit_order {

void BindUnits(UnitTable& table, Library library);

}  // namespace unit_order
