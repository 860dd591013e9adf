// What must hold of the database once the clerks of the load driver have
// stopped: every number unique and without a gap the system does not allow,
// every saved unit (an order with its items, an invoice, a container line, a
// release with its sales order) whole, nothing pointing at a missing parent,
// and on the file its integrity check.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "escritorio.h"

namespace load {

// What is read before the clerks start, for the checks at the end.
struct Before {
  std::map<std::string, long long> invoice_counters;  // ULTIMO_NUMERO_INVOICE by company
  std::set<std::string> invoice_numbers;              // the invoices' numbers
  long long last_sales_order = 0;                     // the highest SEQUENCIAL_PEDIDO
  // The rows of the demo data that the row checks find already (the demo
  // holds orders sharing a proforma): only new ones count.
  std::set<std::string> existing;
};

Before ReadBefore(const std::string& database);

// The broken invariants, each a sentence naming the rows; empty when all hold.
std::vector<std::string> CheckInvariants(const std::string& database, bool on_file,
                                         const Before& before,
                                         const std::vector<ClerkReport>& clerks);

}  // namespace load
