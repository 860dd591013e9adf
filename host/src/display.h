// Whether the desktop view can be shown: the display Qt would connect to is
// tried first, the way Qt tries it, so that a display that does not answer
// is told in one line instead of ending the process inside Qt.
#pragma once

#include <string>

namespace host {

// Why no display answers, or "" when one does: the candidates are the
// platforms QT_QPA_PLATFORM names ("a;b", options after ':'), else Wayland
// (when WAYLAND_DISPLAY is set or the session is a Wayland one) and X. An X
// display is tried with the X client library (a remote one first with a
// connect of a few seconds), a Wayland one with the Wayland client library,
// any other platform by its plugin's file.
std::string DisplayUnavailable();

}  // namespace host
