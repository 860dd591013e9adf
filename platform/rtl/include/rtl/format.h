// Format: the class library's printf-like formatting of an argument list.
// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type, where
// width and precision may be "*" (taken from the next argument):
//   d  integer, precision = least digits ("%.2d" of 5 -> "05")
//   u  integer read as unsigned, x  upper-case hexadecimal (least digits)
//   f  fixed with `precision` decimals (2 if none), n  the same with
//      thousands separators, e  scientific with `precision` digits (15),
//   g  general (15 digits), all with the library's separators
//   s  text, at most `precision` characters
//   %% a percent sign.
// Width pads with blanks on the left ("-": on the right). An argument of the
// wrong kind raises EConvertError "Format '<format>' invalid or incompatible
// with argument"; a missing one "No argument for format '<format>'". The
// currency ('m') and pointer ('p') types are not supported and say so.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "rtl/format_settings.h"
#include "rtl/variant.h"

namespace rtl {

std::string Format(std::string_view format, std::span<const Variant> args,
                   const TFormatSettings& settings);
std::string Format(std::string_view format, std::initializer_list<Variant> args);

}  // namespace rtl
