// A program that loads the libraries named on its command line as the host
// does (dlopen, RTLD_NOW | RTLD_LOCAL) and returns from main without
// unloading them, so that they are torn down by the process's exit. With
// --libexit it first calls each library's LibExit; with --objects it writes
// the file of every object the process has loaded then, one a line.
//   libraries_exit_probe [--libexit] [--objects] MODULE...
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool lib_exit = false;
  bool objects = false;
  int loaded = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--libexit") == 0) {
      lib_exit = true;
      continue;
    }
    if (std::strcmp(argv[i], "--objects") == 0) {
      objects = true;
      continue;
    }
    void* module = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 2;
    }
    ++loaded;
    if (lib_exit) {
      auto* exit_fn = reinterpret_cast<void (*)()>(dlsym(module, "LibExit"));
      if (exit_fn == nullptr) {
        std::fprintf(stderr, "%s has no LibExit\n", argv[i]);
        return 2;
      }
      exit_fn();
    }
  }
  if (loaded == 0) {
    std::fprintf(stderr, "usage: libraries_exit_probe [--libexit] [--objects] MODULE...\n");
    return 2;
  }
  if (objects) {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
            std::printf("%s\n", info->dlpi_name);
          return 0;
        },
        nullptr);
  }
  return 0;
}
