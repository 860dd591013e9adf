// The clerks of the load driver: what one clerk does in a loop (its steps as
// UI scripts played by ostrivel-host processes), the times of each kind of
// step, read off the UI log as its lines appear, and what the clerks left
// for the invariants to check.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace load {

// The kinds of step the report counts, in the order it prints them.
inline const std::vector<std::string>& StepKinds() {
  static const std::vector<std::string> kinds = {
      "start and list", "new order", "find the order", "invoice",
      "container",      "release",   "certificate",    "list and detail"};
  return kinds;
}

// What a clerk needs to know of the office.
struct Office {
  std::string config;  // the configuration every host runs with
  std::string work;    // a folder of the run's own
  std::string clock;   // the hosts' stopped clock (OSTRIVEL_CLOCK)
  // The demo loading list the certificates are printed on.
  int loading_list = 1;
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

// The proforma of chain `k` of clerk `clerk` (1-based): the key range this
// driver seeds, 100000 on.
inline int ProformaOf(int clerk, int k) { return 100000 + clerk * 1000 + k; }
// Chains a clerk may run (the proformas seeded for it).
inline constexpr int kChainsPerClerk = 999;
// The container number typed for proforma `proforma` (7 digits after MSKU).
std::string ContainerDigits(int proforma);

// Plays clerk `clerk` until `until`: a seeded mix of order chains, certificate
// prints and the list with a detail.
ClerkReport PlayClerk(const Office& office, int clerk, unsigned seed,
                      std::chrono::steady_clock::time_point until);

}  // namespace load
