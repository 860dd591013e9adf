// Attribute lists: the text form in which method, parameter and member
// registrations carry their options, such as
//   [Namespace="urn:x", ArrayItemName="fields"]
// Built by the registrations' callers, read back by the registries' look-ups.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soap {

using Attribute = std::pair<std::string_view, std::string_view>;

// "[" key="value" {", " key="value"} "]"; an empty list gives "". A value with
// a double quote cannot be written and raises ESOAPError.
std::string AttributeList(std::initializer_list<Attribute> attributes);
std::string AttributeList(const std::vector<Attribute>& attributes);

// The value of `key` in an attribute list, none when the text has no such key.
std::optional<std::string> AttributeValue(std::string_view text, std::string_view key);

// The text before an attribute list: the plain name in "name[Key=...]".
std::string_view WithoutAttributes(std::string_view text);

}  // namespace soap
