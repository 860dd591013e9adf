// The view module of the probe library (host_probe_library_view.so): the
// entry points the host calls for --view, each logged to the file named by
// OST_PROBE_LOG, so that a test sees when the host attaches and detaches the
// view beside the library's own calls.
#include <cstdlib>
#include <fstream>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
  if (const char* path = std::getenv("OST_PROBE_LOG"))
    std::ofstream(path, std::ios::app) << line << "\n";
}

}  // namespace

EXPORT void OstViewAttach(void* library) {
  Log(std::string("OstViewAttach") + (library != nullptr ? " library" : " no library"));
}

EXPORT void OstViewDetach() { Log("OstViewDetach"); }
