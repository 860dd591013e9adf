#include "soap/attribute_list.h"

#include "soap/errors.h"

namespace soap {

namespace {

std::string Write(const Attribute* attributes, std::size_t count) {
  if (count == 0) return {};
  std::size_t size = 2;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [key, value] = attributes[i];
    if (value.find('"') != std::string_view::npos) throw ESOAPError(errors::QuoteInAttribute(key));
    size += key.size() + value.size() + 3 + (i > 0 ? 2 : 0);
  }
  std::string text;
  text.reserve(size);
  text += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text.append(attributes[i].first).append("=\"").append(attributes[i].second) += '"';
  }
  text += ']';
  return text;
}

}  // namespace

std::string AttributeList(std::initializer_list<Attribute> attributes) {
  return Write(attributes.begin(), attributes.size());
}

std::string AttributeList(const std::vector<Attribute>& attributes) {
  return Write(attributes.data(), attributes.size());
}

std::optional<std::string> AttributeValue(std::string_view text, std::string_view key) {
  std::size_t open = text.find('[');
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t pos = open + 1;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
    std::size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos || eq + 1 >= text.size() || text[eq + 1] != '"') break;
    std::size_t close = text.find('"', eq + 2);
    if (close == std::string_view::npos) break;
    if (text.substr(pos, eq - pos) == key) return std::string(text.substr(eq + 2, close - eq - 2));
    pos = close + 1;
  }
  return std::nullopt;
}

std::string_view WithoutAttributes(std::string_view text) { return text.substr(0, text.find('[')); }

}  // namespace soap
