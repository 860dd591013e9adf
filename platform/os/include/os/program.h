// Starting another program and playing a sound file. A program is found on
// PATH and started without a shell, its arguments handed over one by one, so
// no text of ours is ever read as a command. The caller does not wait for it.
#pragma once

#include <string>
#include <vector>

namespace os {

// Starts `program` (a name looked up on PATH, or a path holding '/') with
// `arguments`, its input and output on /dev/null, and returns at once; the
// program runs on and is reaped by the system when it ends. False when the
// program is not found, is not executable or cannot be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Plays the sound file `path` with aplay, not waiting for the end. False when
// aplay cannot be started; a player that starts and fails (no sound device)
// is not noticed.
bool PlaySoundFile(const std::string& path);

}  // namespace os
