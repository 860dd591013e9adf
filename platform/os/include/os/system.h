// What the system asks of the operating system about its surroundings: the
// environment, the computer's name, the user's temporary folder, the folder
// of the running program and which platform family it runs on. Each answer
// takes the form the desktop platform gives (names in its buffer sizes,
// folders ending in a separator), read from Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// The value of the environment variable `name`; "" when it is not set.
std::string GetEnvironmentVariable(std::string_view name);

// The computer's name as the platform reads it into a buffer of 16
// characters: the host name up to its first '.', cut to 15 characters and
// in upper case. "" when the host name cannot be read.
std::string ComputerName();

// The user's temporary folder: a folder of the user's own under $TMPDIR
// (else /tmp), "ostrivel-" and the user's id, ending in '/', made with mode
// 0700 when missing (os/private_files.h; one that another account could
// have planted or can enter raises rtl::EOSError). Empty when the path does
// not fit the platform's 260-character buffer.
std::optional<std::string> TempPath();
// The folder the system's programs fall back on when TempPath() is empty:
// the user's own folder under /tmp, made and checked the same way.
std::string SystemTempPath();

// The folder of the running executable (not of a loaded library), ending in
// '/'. Raises rtl::EOSError when the system cannot tell.
std::string ExecutableFolder();

// The platform families the desktop platform reports.
enum class PlatformId { Windows9x, WindowsNT, Other };
// The family of the running system: Other on Linux.
PlatformId CurrentPlatform();

}  // namespace os
