// Access to the inside of a Value for the statement and the cursor: binds
// are read and a row's values are filled in place, so that fetching reuses
// their storage.
#pragma once

#include <cstring>
#include <string>

#include "engine/engine.h"

namespace engine {

struct internal::ValueAccess {
  using Held = Value::Held;
  static Held HeldOf(const Value& v) { return v.held_; }
  static std::int64_t Integer(const Value& v) { return v.scalar_.integer; }
  static double Real(const Value& v) { return v.scalar_.real; }
  static const std::string& Text(const Value& v) { return v.storage_.text; }
  static const Blob& Bytes(const Value& v) { return v.storage_.blob; }
  static void SetNull(Value& v, ValueType type) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = type;
    v.held_ = Held::kNone;
  }
  static void SetInteger(Value& v, std::int64_t x) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = ValueType::kInteger;
    v.held_ = Held::kInteger;
    v.scalar_.integer = x;
  }
  static void SetDouble(Value& v, ValueType type, double x) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = type;
    v.held_ = Held::kReal;
    v.scalar_.real = x;
  }
  [[gnu::always_inline]] static void SetText(Value& v, const unsigned char* text, int bytes) {
    if (bytes <= 0) {
      SetNull(v, ValueType::kText);
      return;
    }
    v.type_ = ValueType::kText;
    auto size = static_cast<std::size_t>(bytes);
    if (v.held_ == Held::kText) {
      // A text as long as the one before (codes, names of a column) is
      // copied over it without going through assign.
      std::string& s = v.storage_.text;
      if (s.size() == size) {
        std::memcpy(s.data(), text, size);
      } else {
        s.assign(reinterpret_cast<const char*>(text), size);
      }
      return;
    }
    if (v.held_ == Held::kBlob) v.DropStorage();
    new (&v.storage_.text) std::string(reinterpret_cast<const char*>(text), size);
    v.held_ = Held::kText;
  }
};

}  // namespace engine
