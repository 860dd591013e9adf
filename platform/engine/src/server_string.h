// The shape of a server's connection string: a text that begins as a
// key=value string does ("host=…", "PASSWORD=…") names a server database,
// never a file, even when libpq refuses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::internal {

// When `database` begins with a word and "=" but libpq does not take it as a
// key=value string: what is wrong, naming a key (the first one libpq does
// not know, or the one whose value does not parse) and never a value. None
// for a text of another shape, or one that parses.
std::optional<std::string> MalformedConnectionString(std::string_view database);

}  // namespace engine::internal
