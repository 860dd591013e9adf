// Values between the dataset layer and the engine: a Variant bound as the
// engine value of a field type, and an engine value read into the stored
// form of a field type.
#pragma once

#include "db/detail/variant.h"
#include "db/types.h"
#include "engine/engine.h"

namespace db::detail {

engine::Value ToEngineValue(const Variant& value, TFieldType type);
Variant FromEngineValue(const engine::Value& value, TFieldType type);

}  // namespace db::detail
