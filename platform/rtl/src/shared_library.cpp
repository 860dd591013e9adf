#include "rtl/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace rtl {

SharedLibrary::SharedLibrary(std::string soname, std::string purpose)
    : soname_(std::move(soname)), purpose_(std::move(purpose)) {}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Handle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle_ == nullptr) {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* reason = dlerror();
      throw ESharedLibrary("The library " + soname_ + ", needed for " + purpose_ +
                           ", cannot be loaded: " + (reason ? reason : "unknown reason"));
    }
  }
  return handle_;
}

void* SharedLibrary::Symbol(const char* name) {
  void* handle = Handle();
  dlerror();
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    throw ESharedLibrary("The library " + soname_ + ", needed for " + purpose_ +
                         ", has no function " + name);
  }
  return symbol;
}

}  // namespace rtl
