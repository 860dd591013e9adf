// The readers of where the edit boxes of each class place their text.
#include "vcl/text_alignment.h"

#include <utility>
#include <vector>

namespace vcl {
namespace {

std::vector<TextAlignmentReader>& Readers() {
  static std::vector<TextAlignmentReader> readers;
  return readers;
}

}  // namespace

bool RegisterTextAlignment(TextAlignmentReader reader) {
  Readers().push_back(std::move(reader));
  return true;
}

TAlignment TextAlignment(const TControl& control) {
  for (const TextAlignmentReader& reader : Readers()) {
    if (std::optional<TAlignment> alignment = reader(control)) return *alignment;
  }
  return TAlignment::taLeftJustify;
}

}  // namespace vcl
