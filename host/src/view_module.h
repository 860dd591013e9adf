// The host's view module (ostrivel_host_view.so beside the libraries): the
// one Qt application of the process and what the host does with it under
// --view. The host loads it only for --view, so that a run without the view
// loads no Qt at all.
#pragma once

#include <string>

namespace textprint {
class PageStore;
}

namespace host {

struct ViewModule {
  // Why no display answers, or "" when one does (display.h).
  std::string (*unavailable)();
  // Makes the process's Qt application; while a save waits for another
  // clerk's lock the windows keep what they show, under the busy cursor.
  void (*start)(int* argc, char** argv);
  // Waits while the library's windows (a form opened without ShowModal) are
  // on the screen.
  void (*wait_for_windows)();
  // The page preview of the print step.
  void (*show_text_pages)(const textprint::PageStore& pages, const std::string& title);
  // Ends the Qt application (before the process ends).
  void (*stop)();
};

}  // namespace host

// The module's one entry point.
extern "C" const host::ViewModule* OstHostViewModule();
