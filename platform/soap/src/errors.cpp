#include "soap/errors.h"

namespace soap::errors {

std::string InterfaceNotRegistered(std::string_view interface_name) {
  return "Interface " + std::string(interface_name) + " is not registered";
}

std::string InvalidDateTime(std::string_view text) {
  return "\"" + std::string(text) + "\" is not a valid dateTime value";
}

std::string InvalidDecimal(std::string_view text) {
  return "\"" + std::string(text) + "\" is not a valid decimal value";
}

std::string IndexOutOfRange(int index, int length) {
  return "Array index " + std::to_string(index) + " out of range (length " +
         std::to_string(length) + ")";
}

std::string QuoteInAttribute(std::string_view key) {
  return "The value of attribute " + std::string(key) + " contains a double quote";
}

}  // namespace soap::errors
