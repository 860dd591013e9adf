// The user's own files in a shared place: a temporary folder only its user
// can enter, and files in it that only the user can read, created afresh
// and never through a link another account planted. The temporary folder
// of os/system.h is made and checked here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// The user's private folder under `base` (a folder ending in '/'):
// base + "ostrivel-" + the user's id + "/". Made with mode 0700 (its
// missing parents too) when it is not there. A folder of that name that is
// a link or no folder, belongs to another user or lets other users in
// raises rtl::EOSError naming it, and nothing is written there.
std::string PrivateFolder(const std::string& base);

// Writes `content` into a new file beside `path` (mode 0600, created
// exclusively, never through a link) and renames it to `path`, replacing
// what was there (a link is replaced, never followed). Raises
// rtl::EOSError naming the path when the file cannot be written; nothing
// is left behind then.
void WritePrivateFile(const std::string& path, std::string_view content);

// The content of the user's own file at `path`: nullopt when there is
// none. A link, anything but a plain file, or a file of another user
// raises rtl::EOSError naming the path and why.
std::optional<std::string> ReadPrivateFile(const std::string& path);

}  // namespace os
