// A shared library that code needs only for a feature used now and then,
// loaded by its soname on first use rather than with the module that uses
// it, and its functions resolved once.
//
//   const RsvgFunctions& Rsvg() {
//     static const RsvgFunctions f = [] {
//       static rtl::SharedLibrary library("librsvg-2.so.2", "SVG drawing");
//       RsvgFunctions f;
//       library.Resolve(f.new_from_data, "rsvg_handle_new_from_data");
//       return f;
//     }();
//     return f;
//   }
//
// The function-local statics make the first use thread-safe; a failed load
// or resolution raises, and the next use tries again.
#pragma once

#include <mutex>
#include <string>

#include "rtl/exceptions.h"

namespace rtl {

// A library that cannot be loaded, or lacks a function: a fault of the
// installation, never of the data being worked on, so handlers of a
// document's own faults (an unreadable picture) let it through.
class ESharedLibrary : public Exception {
 public:
  using Exception::Exception;
};

class SharedLibrary {
 public:
  // `soname` is what dlopen is given; `purpose` says what the library is
  // needed for, in the messages.
  SharedLibrary(std::string soname, std::string purpose);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of the symbol `name`, loading the library first if it is
  // not loaded yet. Raises ESharedLibrary naming the library when it cannot
  // be loaded or has no such symbol.
  void* Symbol(const char* name);

  // Symbol() as the type of `function`, stored in it.
  template <typename Function>
  void Resolve(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Symbol(name));
  }

  const std::string& Soname() const { return soname_; }

 private:
  void* Handle();

  std::string soname_;
  std::string purpose_;
  std::mutex mutex_;
  void* handle_ = nullptr;
};

}  // namespace rtl
