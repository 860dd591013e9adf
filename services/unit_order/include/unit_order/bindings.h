// Binds the units of a library to their slots of its unit table. Both
// libraries and the tests take their bindings from here.
#pragma once

#include "unit_order/unit_table.h"

namespace unit_order {

void BindUnits(UnitTable& table, Library library);
// The slots both libraries bind (all of Ostrivel_2's): BindUnits for
// Ostrivel_2, without a reference to any unit only Ostrivel carries.
void BindSharedUnits(UnitTable& table);

}  // namespace unit_order
