// libFuzzer target: any text given to the SQL parser parses or raises an
// ORA- error (engine::OraError); anything else is a finding. Built by
// scripts/fuzz.sh with clang, outside the normal build.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "sql/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    engine::sql::Parse(text);
  } catch (const engine::OraError&) {
  }
  return 0;
}
