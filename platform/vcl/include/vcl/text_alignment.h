// Where an edit box places its text, for a view that draws it: at the left
// unless the control's class says otherwise. A class that places its text
// itself (a numeric edit: at the right, or where its Alignment says)
// registers a reader for its controls once, when its unit is loaded.
#pragma once

#include <functional>
#include <optional>

#include "vcl/controls.h"
#include "vcl/types.h"

namespace vcl {

// The alignment of `control` when it is of the reader's class, else nothing.
using TextAlignmentReader = std::function<std::optional<TAlignment>(const TControl& control)>;

// Adds a reader; returns true (for a namespace-scope registration).
bool RegisterTextAlignment(TextAlignmentReader reader);

// The first registered reader's answer for `control`, else taLeftJustify.
TAlignment TextAlignment(const TControl& control);

}  // namespace vcl
