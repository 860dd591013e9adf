// The ordered table of unit initializations of each library. The slots, in
// load order, are data (UnitOrder); a library binds each slot of its table to
// a unit's initialization and finalization, runs them in order at load and the
// finalizations in reverse at unload. The table runs before the main unit's
// load block. Both libraries use it; only Ostrivel carries the cargo-insurance
// endorsement interface.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/exceptions.h"

namespace unit_order {

using rtl::Exception;
RTL_EXCEPTION_CLASS(EUnitTableError, Exception);

enum class Library { kOstrivel, kOstrivel2 };

struct UnitSlot {
  std::string_view name;
  bool ostrivel_only;
};

// Every slot, in load order.
std::span<const UnitSlot> UnitOrder();
// The slots of one library's table, in load order.
std::vector<std::string_view> SlotsOf(Library library);

class UnitTable {
 public:
  using Entry = void (*)();

  explicit UnitTable(Library library);

  // Binds a slot of this library's table; a name the table lacks, or a slot
  // bound twice, raises EUnitTableError.
  void Bind(std::string_view slot, Entry initialization, Entry finalization);
  // Runs the initializations in slot order. Every slot must be bound first. A
  // failure in an initialization propagates; those that ran stay initialized.
  void Initialize();
  // Runs the finalizations of the initialized slots in reverse order.
  void Finalize();

 private:
  struct Slot {
    std::string_view name;
    Entry initialization = nullptr;
    Entry finalization = nullptr;
  };
  std::vector<Slot> slots_;
  std::size_t initialized_ = 0;
};

}  // namespace unit_order
