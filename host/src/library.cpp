#include "host/library.h"

#include <dlfcn.h>

#include <filesystem>

#include "rtl/exceptions.h"

namespace host {

namespace fs = std::filesystem;

Library::Library(const std::string& path) : path_(path) {
  if (!fs::exists(path_)) {
    throw rtl::Exception("The library " + path_ +
                         " does not exist: build the target Ostrivel first, or name the library "
                         "with --library or the setting [host] library");
  }
  handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    throw rtl::Exception("Cannot load the library " + path_ + ": " + (why ? why : "unknown error"));
  }
  try {
    db_sync_ = reinterpret_cast<decltype(db_sync_)>(Symbol("DBSync"));
    lib_exit_ = reinterpret_cast<decltype(lib_exit_)>(Symbol("LibExit"));
  } catch (...) {
    Unload();
    throw;
  }
}

Library::~Library() { Unload(); }

void* Library::Symbol(const std::string& name) const {
  void* symbol = ::dlsym(handle_, name.c_str());
  if (!symbol) throw rtl::Exception("The library " + path_ + " has no export " + name);
  return symbol;
}

void Library::DBSync(engine::Connection* handle) { db_sync_(nullptr, handle, nullptr); }

void Library::LibExit() { lib_exit_(); }

void Library::OpenForm(const std::string& form, bool modal) {
  auto open = reinterpret_cast<void (*)(void*, bool)>(Symbol("Ex_F_" + form));
  open(nullptr, modal);
}

void Library::CallPrint(const std::string& name, void* form_variable) {
  auto print = reinterpret_cast<void (*)(void*)>(Symbol(name));
  print(form_variable);
}

void Library::Unload() {
  if (!handle_) return;
  ::dlclose(handle_);
  handle_ = nullptr;
  db_sync_ = nullptr;
  lib_exit_ = nullptr;
}

std::string DefaultLibraryPath() {
  fs::path exe = fs::read_symlink("/proc/self/exe");
  fs::path lib = exe.parent_path().parent_path() / "lib";
  for (const char* name : {"Ostrivel.so", "libOstrivel.so"}) {
    if (fs::exists(lib / name)) return (lib / name).string();
  }
  return (lib / "Ostrivel.so").string();
}

}  // namespace host
