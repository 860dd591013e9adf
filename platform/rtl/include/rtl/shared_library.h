// A shared library that code needs only for a feature used now and then,
// loaded by its soname on first use rather than with the module that uses
// it, and its functions resolved once.
//
//   #define OST_RSVG_FUNCTIONS(X) X(new_from_data, rsvg_handle_new_from_data)
//   OST_SHARED_FUNCTIONS(RsvgFunctions, Rsvg, "librsvg-2.so.2", "SVG drawing",
//                        OST_RSVG_FUNCTIONS)
//
// defines a struct RsvgFunctions with a member of each function's own type
// and `const RsvgFunctions& Rsvg()`, which loads the library and resolves
// every function at its first call. The function-local statics make the
// first use thread-safe; a failed load or resolution raises, and the next
// use tries again.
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

// The member and the resolution of one entry X(member, symbol) of a list
// given to OST_SHARED_FUNCTIONS.
#define OST_SHARED_FUNCTION_MEMBER_(member, symbol) decltype(&::symbol) member;
#define OST_SHARED_FUNCTION_RESOLVE_(member, symbol) library.Resolve(table.member, #symbol);

// Defines `struct Type` holding the functions (or variables) LIST names and
// `const Type& Accessor()` resolving them from the library `soname` at the
// first call (see the top of this file). The library is unloaded when the
// module that loaded it is.
#define OST_SHARED_FUNCTIONS(Type, Accessor, soname, purpose, LIST) \
  OST_SHARED_FUNCTIONS_FROM_(Type, Accessor, LIST,                  \
                             static rtl::SharedLibrary library(soname, purpose))

// OST_SHARED_FUNCTIONS for a library that stays loaded to the end of the
// process: one whose objects may be let go by statics that outlive the
// table's, or that registers handlers for the process's exit.
#define OST_SHARED_FUNCTIONS_KEPT(Type, Accessor, soname, purpose, LIST) \
  OST_SHARED_FUNCTIONS_FROM_(                                            \
      Type, Accessor, LIST,                                              \
      static rtl::SharedLibrary& library = *new rtl::SharedLibrary(soname, purpose))

#define OST_SHARED_FUNCTIONS_FROM_(Type, Accessor, LIST, LIBRARY) \
  struct Type {                                                   \
    LIST(OST_SHARED_FUNCTION_MEMBER_)                             \
  };                                                              \
  const Type& Accessor() {                                        \
    static const Type resolved = [] {                             \
      LIBRARY;                                                    \
      Type table;                                                 \
      LIST(OST_SHARED_FUNCTION_RESOLVE_)                          \
      return table;                                               \
    }();                                                          \
    return resolved;                                              \
  }

// A library's function defined in a module that calls it but does not link
// the library: `extern "C"` and hidden, so the module's own calls bind to it
// and the library's calls of its own functions stay inside the library. Its
// body hands the arguments to the library's function, from a table of
// OST_SHARED_FUNCTIONS_KEPT:
//
//   OST_FORWARDER PGresult* PQexec(PGconn* conn, const char* query) {
//     return Pq().exec(conn, query);
//   }
#define OST_FORWARDER extern "C" __attribute__((visibility("hidden")))
