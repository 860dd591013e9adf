// A plug-in library of the system loaded by the host: dlopen with RTLD_NOW |
// RTLD_LOCAL, the exports bound by name, and the calls the host makes.
//
// The exports the host binds, with their C signatures:
//   void DBSync(void* unused, engine::Connection* handle, void* unused);
//   void LibExit(void);
//   void Ex_F_<form name>(void* unused, bool modal);
//   void <print export>(void* address_of_the_hosts_form_variable);
//   void OstViewAttach(void* library_handle);  (the view module's)
//   void OstViewDetach(void);                  (the view module's)
// Exceptions thrown by an export pass through to the caller. The object owns
// the library handle; destroying it unloads the library.
#pragma once

#include <string>

#include "engine/engine.h"

namespace host {

class Library {
 public:
  // Loads the library at `path`. rtl::Exception with a clear text when the
  // file is missing (not built yet), cannot be loaded, or lacks DBSync or
  // LibExit.
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& Path() const { return path_; }

  void DBSync(engine::Connection* handle);
  void LibExit();
  // Calls the form-opening export Ex_F_<form>; rtl::Exception when the
  // library has none of that name.
  void OpenForm(const std::string& form, bool modal);
  // Calls the print export `name` with the address of the host's form
  // variable; rtl::Exception when the library has none of that name.
  template <typename Form>
  void Print(const std::string& name, Form** form) {
    CallPrint(name, static_cast<void*>(form));
  }

  // Loads the library's view module (ViewModulePath) and attaches it to the
  // library, for --view. rtl::Exception when the module is missing, cannot be
  // loaded or refuses to attach.
  void AttachView();

  // Unloads the library now (also when LibExit was not called); its view
  // module, when attached, is detached and unloaded first.
  void Unload();

 private:
  void* Symbol(const std::string& name) const;
  void CallPrint(const std::string& name, void* form_variable);

  std::string path_;
  void* handle_ = nullptr;
  void (*db_sync_)(void*, engine::Connection*, void*) = nullptr;
  void (*lib_exit_)() = nullptr;
  void* view_ = nullptr;
  void (*view_detach_)() = nullptr;
};

// The view module of the library at `library_path`: lib_view.so beside
// lib.so (the desktop view, built apart so that the library loads no Qt).
std::string ViewModulePath(const std::string& library_path);

// The default place of Ostrivel.so: the build's lib/ folder beside the bin/
// folder of the running executable.
std::string DefaultLibraryPath();

}  // namespace host
