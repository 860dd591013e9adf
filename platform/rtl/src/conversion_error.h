// The class library's text for a text that does not convert, built in one
// place for every StrTo... routine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace rtl::detail {

// The value, or EConvertError "'<text>' is not a valid <what>".
template <typename T>
T ValueOrConvertError(std::optional<T> value, std::string_view text, std::string_view what) {
  if (value) return *value;
  throw NotValidError(text, what);
}

}  // namespace rtl::detail
