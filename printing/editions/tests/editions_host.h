// The fixture of the editions' runs through the host: the dual-layout
// runs' fixture (fresh reference database, ostrivel-host with Ostrivel.so,
// golden page dumps) with the clock of the runs fixed at 16/12/2026.
#pragma once

#include <cstdlib>
#include <string>

#include "host_print.h"
#include "rtl/datetime.h"

namespace editions_host {

using dual_layout_host::HostRun;

class EditionsHostTest : public dual_layout_host::HostPrintTest {
 protected:
  void SetUp() override {
    HostPrintTest::SetUp();
    ::setenv(rtl::kClockVariable, "16/12/2026 09:30:00", 1);
  }
  void TearDown() override { ::unsetenv(rtl::kClockVariable); }
};

// The one dump line at (line, column) of page `page`, "" when none.
inline std::string At(const std::string& dump, int page, int line, int column) {
  char key[32];
  std::snprintf(key, sizeof key, "\n%7d %4d ", line, column);
  const std::size_t from = dump.find("page " + std::to_string(page) + ":");
  if (from == std::string::npos) return "";
  const std::size_t end = dump.find("\npage ", from + 1);
  const std::size_t at = dump.find(key, from);
  if (at == std::string::npos || at > end) return "";
  return dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

inline std::string Memo(const std::string& text) { return " 'Memo1=" + text + "'"; }

}  // namespace editions_host
