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

void Library::AttachView() {
  if (view_) return;
  const std::string path = ViewModulePath(path_);
  if (!fs::exists(path)) {
    throw rtl::Exception("The view module " + path + " of the library " + path_ +
                         " does not exist: build it beside the library");
  }
  view_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!view_) {
    const char* why = ::dlerror();
    throw rtl::Exception("Cannot load the view module " + path + ": " +
                         (why ? why : "unknown error"));
  }
  auto attach = reinterpret_cast<void (*)(void*)>(::dlsym(view_, "OstViewAttach"));
  view_detach_ = reinterpret_cast<void (*)()>(::dlsym(view_, "OstViewDetach"));
  try {
    if (!attach || !view_detach_) {
      throw rtl::Exception("The view module " + path + " has no OstViewAttach or OstViewDetach");
    }
    attach(handle_);
  } catch (...) {
    view_detach_ = nullptr;
    ::dlclose(view_);
    view_ = nullptr;
    throw;
  }
}

void Library::Unload() {
  if (!handle_) return;
  if (view_) {
    if (view_detach_) view_detach_();
    ::dlclose(view_);
    view_ = nullptr;
    view_detach_ = nullptr;
  }
  ::dlclose(handle_);
  handle_ = nullptr;
  db_sync_ = nullptr;
  lib_exit_ = nullptr;
}

std::string ViewModulePath(const std::string& library_path) {
  fs::path path(library_path);
  return (path.parent_path() / (path.stem().string() + "_view" + path.extension().string()))
      .string();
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
