// Test support of the engine's tests: the text of the error a call raises.
#pragma once

#include <exception>
#include <functional>
#include <string>

// what() of the exception `f` raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}
