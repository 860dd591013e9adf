// The SOAP layer's exception and the texts it raises, built in one place.
#pragma once

#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace soap {

class ESOAPError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ESOAPError"; }
};

namespace errors {
std::string InterfaceNotRegistered(std::string_view interface_name);
std::string InvalidDateTime(std::string_view text);
std::string InvalidDecimal(std::string_view text);
std::string IndexOutOfRange(int index, int length);
std::string QuoteInAttribute(std::string_view key);
}  // namespace errors

}  // namespace soap
