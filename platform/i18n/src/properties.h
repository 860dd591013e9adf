// Writing a translated text into a property of a component of the form
// layer. The translator calls it; the table of what can be written lives in
// properties.cpp, one place to extend when another layer's components (report
// labels, grid columns) are translated.
#pragma once

#include <string>
#include <string_view>

#include "vcl/component.h"

namespace i18n::detail {

// Writes `text` into `property` of `component`; false when this layer knows
// no such property for the component's class.
bool WriteProperty(vcl::TComponent& component, std::string_view property, const std::string& text);

}  // namespace i18n::detail
