// Conversions between the runtime's Variant, which the framework's routines
// take and return, and the dataset layer's own value type, which fields and
// params hold. Private to the framework until the dataset layer speaks the
// runtime's Variant.
#pragma once

#include "db/detail/variant.h"
#include "rtl/variant.h"

namespace framework::detail {

// Integers become 64-bit values, single, double and currency floats, texts
// of every kind texts. An unsigned 64-bit value above the signed range
// raises the runtime's overflow error.
db::Variant ToDb(const rtl::Variant& value);
// Integers that fit 32 bits come back as Integer, larger ones as Int64;
// floats as Double, dates as Date, texts and blobs as strings.
rtl::Variant FromDb(const db::Variant& value);

}  // namespace framework::detail
