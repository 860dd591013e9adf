// Loading a library as the host does and tearing it down again, per
// iteration: dlopen (RTLD_NOW | RTLD_LOCAL, which runs the load: every unit
// initialization, the bindings' registrations among them, then the load
// block), LibExit, dlclose (the unit finalizations). Beside it the same for
// a library that exports an empty LibExit, the floor of dlopen and dlclose.
// Argument 0: the libraries the module needs (Qt, cairo, the engine...) are
// loaded and relocated anew with it each time, as in a process that loads
// the module once; argument 1: they are held loaded, so the figure is the
// module's own load.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

void* Open(const char* path, int flags) {
  void* module = dlopen(path, flags);
  if (module == nullptr) throw std::runtime_error(dlerror());
  return module;
}

// Holds every library that loading `path` brings in besides itself.
std::vector<void*> HoldDependencies(const char* path) {
  std::vector<void*> held;
  void* module = Open(path, RTLD_NOW | RTLD_LOCAL);
  link_map* map = nullptr;
  dlinfo(module, RTLD_DI_LINKMAP, &map);
  for (link_map* m = map->l_next; m != nullptr; m = m->l_next) {
    if (void* dep = dlopen(m->l_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) held.push_back(dep);
  }
  reinterpret_cast<void (*)()>(dlsym(module, "LibExit"))();
  dlclose(module);
  return held;
}

void LoadAndExit(benchmark::State& state, const char* path) {
  std::vector<void*> held;
  if (state.range(0) == 1) held = HoldDependencies(path);
  for (auto _ : state) {
    void* module = Open(path, RTLD_NOW | RTLD_LOCAL);
    auto* lib_exit = reinterpret_cast<void (*)()>(dlsym(module, "LibExit"));
    if (lib_exit == nullptr) throw std::runtime_error(std::string(path) + ": no LibExit");
    lib_exit();
    dlclose(module);
  }
  for (void* dep : held) dlclose(dep);
}

void BM_LoadEmptyLibrary(benchmark::State& state) { LoadAndExit(state, OST_EMPTY_MODULE); }
void BM_LoadOstrivel(benchmark::State& state) { LoadAndExit(state, OST_OSTRIVEL_MODULE); }
void BM_LoadOstrivel2(benchmark::State& state) { LoadAndExit(state, OST_OSTRIVEL_2_MODULE); }

BENCHMARK(BM_LoadEmptyLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOstrivel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOstrivel2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
