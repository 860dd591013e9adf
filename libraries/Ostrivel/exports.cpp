// The exports of library Ostrivel and its load and unload hooks. The
// exports forward to the main unit and catch nothing: an exception reaches
// the host (as a std::exception whose what() is the message).
//
// A failure of the load block cannot make the system's loader refuse the
// library, so the library stays inert instead: the failure's text goes to
// the standard error stream at load, and every export raises it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ImpressaoDualLayout.h"
#include "Ostrivel.h"
#include "rtl/exceptions.h"

#define OST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::optional<std::string>& LoadFailure() {
  static std::optional<std::string> failure;
  return failure;
}

void CheckLoaded() {
  if (LoadFailure()) throw rtl::Exception(*LoadFailure());
}

__attribute__((constructor)) void LoadLibrary() {
  try {
    Ostrivel::Load();
  } catch (const std::exception& e) {
    LoadFailure() = e.what();
    std::fprintf(stderr, "%s\n", e.what());
  }
}

// An unload refused by the grid pack stops the process, as an error in a
// unit finalization does (exit status 217).
__attribute__((destructor)) void UnloadLibrary() {
  if (LoadFailure()) return;
  if (std::optional<std::string> error = Ostrivel::Unload()) {
    std::fprintf(stderr, "%s\n", error->c_str());
    std::fflush(stderr);
    std::_Exit(217);
  }
}

}  // namespace

OST_EXPORT void DBSync(void* application, void* handle, void* screen) {
  CheckLoaded();
  Ostrivel::DBSync(application, static_cast<engine::Connection*>(handle), screen);
}

OST_EXPORT void LibExit() {
  CheckLoaded();
  Ostrivel::LibExit();
}

OST_EXPORT void Ex_F_ParametroExportacao(void*, bool Modal) {
  CheckLoaded();
  Ostrivel::Ex_F_ParametroExportacao(Modal);
}

// The print exports: each forwards the address of the host's form variable
// to its edition procedure, unchanged and unread, and catches nothing.
#define OST_PRINT_EXPORT(name, procedure, form, component) \
  OST_EXPORT void name(form** Form) {                     \
    CheckLoaded();                                        \
    procedure(*Form);                                     \
  }
#include "print_exports.def"
#undef OST_PRINT_EXPORT
