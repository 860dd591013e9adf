// The values a statement's params are bound to, by name: the search
// statements of the lookups (Buscas.h) and the conditions of the single-value
// lookups (U_NAVIR.h, U_NAVIR7.h) take their values so, never written into
// their text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rtl/variant.h"

namespace framework {

using Valores = std::vector<std::pair<std::string, rtl::Variant>>;

}  // namespace framework
