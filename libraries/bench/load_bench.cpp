// Loading a library as the host does and tearing it down again, per
// iteration: dlopen (RTLD_NOW | RTLD_LOCAL, which runs the load: every unit
// initialization, the bindings' registrations among them, then the load
// block), LibExit, dlclose (the unit finalizations). Beside it the same for
// a library that exports an empty LibExit, the floor of dlopen and dlclose,
// and for that library linked with what Ostrivel.so needs (the anchor).
// Argument 0: the libraries the module needs (cairo, pango, the engine...)
// are loaded and relocated anew with it each time, as in a process that
// loads the module once; argument 1: they are held loaded, so the figure is
// the module's own load. BM_LoadOstrivelWithView also loads and unloads the
// library's view module (Ostrivel_view.so and Qt) after the library, as the
// host's --view does before it attaches the view.
// Modules named after the benchmark's own flags are measured beside these
// (BM_LoadModule/<file>), e.g. the libraries of another build to compare.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void* Open(const char* path, int flags) {
  void* module = dlopen(path, flags);
  if (module == nullptr) throw std::runtime_error(dlerror());
  return module;
}

// Holds every library that loading `path` (and `view` after it, when given)
// brings in besides the two.
std::vector<void*> HoldDependencies(const char* path, const char* view) {
  std::vector<void*> held;
  void* module = Open(path, RTLD_NOW | RTLD_LOCAL);
  void* view_module = view != nullptr ? Open(view, RTLD_NOW | RTLD_LOCAL) : nullptr;
  link_map* map = nullptr;
  dlinfo(module, RTLD_DI_LINKMAP, &map);
  for (link_map* m = map->l_next; m != nullptr; m = m->l_next) {
    if (view != nullptr && std::string(m->l_name) == view) continue;
    if (void* dep = dlopen(m->l_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) held.push_back(dep);
  }
  if (view_module != nullptr) dlclose(view_module);
  reinterpret_cast<void (*)()>(dlsym(module, "LibExit"))();
  dlclose(module);
  return held;
}

// `view`, when given, is the library's view module, loaded after it and
// unloaded before its LibExit.
void LoadAndExit(benchmark::State& state, const char* path, const char* view = nullptr) {
  std::vector<void*> held;
  if (state.range(0) == 1) held = HoldDependencies(path, view);
  for (auto _ : state) {
    void* module = Open(path, RTLD_NOW | RTLD_LOCAL);
    auto* lib_exit = reinterpret_cast<void (*)()>(dlsym(module, "LibExit"));
    if (lib_exit == nullptr) throw std::runtime_error(std::string(path) + ": no LibExit");
    if (view != nullptr) dlclose(Open(view, RTLD_NOW | RTLD_LOCAL));
    lib_exit();
    dlclose(module);
  }
  for (void* dep : held) dlclose(dep);
}

void BM_LoadEmptyLibrary(benchmark::State& state) { LoadAndExit(state, OST_EMPTY_MODULE); }
// The anchor of the libraries' loads: the empty library linked with the
// libraries Ostrivel.so needs.
void BM_LoadEmptyLinkedLibrary(benchmark::State& state) {
  LoadAndExit(state, OST_LINKED_EMPTY_MODULE);
}
void BM_LoadOstrivel(benchmark::State& state) { LoadAndExit(state, OST_OSTRIVEL_MODULE); }
void BM_LoadOstrivel2(benchmark::State& state) { LoadAndExit(state, OST_OSTRIVEL_2_MODULE); }
#ifdef OST_OSTRIVEL_VIEW_MODULE
void BM_LoadOstrivelWithView(benchmark::State& state) {
  LoadAndExit(state, OST_OSTRIVEL_MODULE, OST_OSTRIVEL_VIEW_MODULE);
}
BENCHMARK(BM_LoadOstrivelWithView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_LoadEmptyLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEmptyLinkedLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOstrivel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOstrivel2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    if (path.rfind("-", 0) == 0) {
      std::fprintf(stderr, "libraries_load_bench: unknown flag %s\n", argv[i]);
      return 1;
    }
    benchmark::RegisterBenchmark(
        ("BM_LoadModule/" + path).c_str(),
        [path](benchmark::State& state) { LoadAndExit(state, path.c_str()); })
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
