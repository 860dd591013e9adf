// The entry points of a library's view module (lib_view.so). The host loads
// the module for --view after the library and calls OstViewAttach with the
// library's handle; before it unloads the library it calls OstViewDetach and
// unloads the module. The module holds no copy of the form layer: its
// references to the layers are bound to the symbols the library exports for
// it, so vcl::Application() here is the library's application.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <string>

#include "rtl/exceptions.h"
#include "view/view.h"

#define OST_VIEW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The base of the loaded object that holds `address` (its file in `file`), or
// nullptr when none does.
const void* ObjectOf(const void* address, std::string& file) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
  file = info.dli_fname != nullptr ? info.dli_fname : "";
  return info.dli_fbase;
}

}  // namespace

// Installs the view's driver in the library's application (when OSTRIVEL_VIEW
// asks for the view). rtl::Exception when the module's form layer is not the
// library's (another object of the process exports the same names first) or
// when the process has no Qt application.
OST_VIEW_EXPORT void OstViewAttach(void* library) {
  std::string library_file;
  std::string bound_file;
  const void* library_base = ObjectOf(::dlsym(library, "LibExit"), library_file);
  const void* bound_base = ObjectOf(reinterpret_cast<const void*>(&vcl::Application), bound_file);
  if (library_base == nullptr || library_base != bound_base) {
    throw rtl::Exception("the view module is bound to the form layer of " +
                         (bound_file.empty() ? std::string("no library") : bound_file) +
                         ", not to that of the library " + library_file);
  }
  view::AttachIfRequested();
}

// Takes the driver out of the library's application and closes its windows;
// then runs what is still queued in the event loop (a hand-over's call, a
// deferred delete), whose code may be this module's, before the host unloads
// it.
OST_VIEW_EXPORT void OstViewDetach() {
  view::Detach();
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
