// Helpers shared by the dataset layer's tests.
#pragma once

#include <functional>
#include <string>

#include "rtl/exceptions.h"

namespace db::testing {

// The message of the exception `f` raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "no error";
}

}  // namespace db::testing
