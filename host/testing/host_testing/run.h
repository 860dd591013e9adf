// Runs ostrivel-host from a test, as a person would start it: one library,
// the steps of `run`, and the user's part played from a UI script file. The
// test target defines OST_HOST_PATH, the host program's path.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host_testing {

struct HostRun {
  int status = -1;  // the exit status, -1 when the host did not exit
  std::string out;  // standard output and error
  std::string log;  // the UI log: what was shown and done
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `script` to DIR/NAME.ui and runs the host with the configuration
// `config` and `library` on `steps`; its output goes to DIR/out.txt and the
// UI log to DIR/NAME.log.
inline HostRun RunHost(const std::filesystem::path& dir, const std::string& name,
                       const std::string& config, const std::string& library,
                       const std::string& steps, const std::string& script) {
  const std::filesystem::path script_path = dir / (name + ".ui"), log = dir / (name + ".log"),
                              out = dir / "out.txt";
  std::ofstream(script_path) << script;
  std::filesystem::remove(log);
  const std::string command = "env OSTRIVEL_UI_SCRIPT='" + script_path.string() +
                              "' OSTRIVEL_UI_LOG='" + log.string() + "' '" + OST_HOST_PATH +
                              "' --config '" + config + "' --library '" + library + "' run " +
                              steps + " >'" + out.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(log)};
}

}  // namespace host_testing
