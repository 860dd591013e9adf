// A test library with the export signatures of the system's libraries. It
// does what the host relies on (DBSync reads and deletes the "*BDE*" rows
// over the handle it is given and refuses a handle of another session) and
// logs each call to the file named by OST_PROBE_LOG. Ex_F_ProbeDialog shows a
// dialog through its own copy of the form layer, as a library's form does.
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "vcl/dialogs.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
  if (const char* path = std::getenv("OST_PROBE_LOG"))
    std::ofstream(path, std::ios::app) << line << "\n";
}

struct UnloadLog {
  ~UnloadLog() { Log("unloaded"); }
} unload_log;

}  // namespace

EXPORT void DBSync(void*, engine::Connection* handle, void*) {
  if (!engine::Session::Default().Owns(*handle)) {
    throw engine::Error(engine::Session::ForeignHandleMessage());
  }
  auto cursor =
      handle->Query("select * from navir.navir_session where name like '*BDE*%' order by n_value");
  std::string rows;
  while (cursor->Next()) {
    std::string name = cursor->Get(0).AsText().substr(5);
    rows += (rows.empty() ? "" : ";") + name + "=" +
            (name == "PASSWORD" ? "<set>" : engine::ValueToText(cursor->Get(1), handle->Nls()));
  }
  cursor.reset();
  handle->Execute("delete navir.navir_session where name like '*BDE*%'");
  Log("DBSync user=" + handle->User() + " " + rows);
}

EXPORT void LibExit() { Log("LibExit"); }

EXPORT void Ex_F_Probe(void*, bool modal) {
  std::string line = std::string("Ex_F_Probe modal=") + (modal ? "1" : "0");
  // Whether the host asked the libraries for the view (OSTRIVEL_VIEW).
  if (std::getenv("OST_PROBE_SHOW_VIEW") != nullptr) {
    const char* view = std::getenv("OSTRIVEL_VIEW");
    line += std::string(" view=") + (view != nullptr ? view : "");
  }
  Log(line);
}

// Shows one information dialog through the library's own UI driver.
EXPORT void Ex_F_ProbeDialog(void*, bool) {
  vcl::ShowMessage("Probe");
  Log("Ex_F_ProbeDialog");
}
