// The clerks of the load driver: what one clerk does in a loop (sittings at an
// ostrivel-host process, each playing several steps from one UI script), the
// times of each kind of step, read off the host's UI log and output as their
// lines appear, and what the clerks left for the invariants to check.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace load {

// The kinds of step the report counts, in the order it prints them.
inline const std::vector<std::string>& StepKinds() {
  static const std::vector<std::string> kinds = {
      "start",     "open the list", "new order",   "find the order", "invoice",
      "container", "release",       "certificate", "list and detail"};
  return kinds;
}

// What a clerk needs to know of the office.
struct Office {
  std::string config;  // the configuration every host runs with
  std::string work;    // a folder of the run's own
  std::string clock;   // the hosts' stopped clock (OSTRIVEL_CLOCK)
  // The demo loading list the certificates are printed on.
  int loading_list = 1;
  // Steps a host plays before the clerk closes it (1: a host for each step).
  int sitting = 10;
  // The proformas seeded for each clerk (at most kChainsPerClerk): once they
  // are used, the clerk's chains give way to prints.
  int chains_per_clerk = 0;
};

// A step done or refused, and how long it took.
struct StepResult {
  std::string kind;
  double seconds = 0;
  bool refused = false;
  std::string code;  // the first ORA- (or PLS-) code of a refusal, "" when none was named
};

// What one clerk did and left.
struct ClerkReport {
  std::vector<StepResult> steps;
  // The clerk's order chains (new order, invoice, container, release) by
  // their proforma number: the last step each reached ("" none, else a kind).
  std::map<int, std::string> chains;
  // The certificate numbers whose print ended well.
  std::vector<int> certificates;
  // The output and UI log of the first refusals, for the report.
  std::vector<std::string> failures;
};

// Chains a clerk may run at most (the proformas the driver can seed for it).
inline constexpr int kChainsPerClerk = 3000;
// The proforma of chain `k` of clerk `clerk` (both 1-based): the key range
// this driver seeds, 100001 to 196000 (five digits after 100000 stay unique
// for the order's reference at the plant).
inline int ProformaOf(int clerk, int k) { return 100000 + (clerk - 1) * kChainsPerClerk + k; }
// The container number typed for proforma `proforma` (7 digits after MSKU).
std::string ContainerDigits(int proforma);

// Plays clerk `clerk` until `until`: sittings of a seeded mix of order
// chains, certificate prints and the list with a detail; a sitting begun
// before `until` is played to its end.
ClerkReport PlayClerk(const Office& office, int clerk, unsigned seed,
                      std::chrono::steady_clock::time_point until);

}  // namespace load
