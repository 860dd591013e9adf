// The rules the two spin edits (TSpinEdit, TcxDBSpinEdit) share.
#pragma once

namespace vcl::detail {

// Whether a typed character reaches a spin edit's text: digits, signs and
// editing keys.
inline bool SpinAcceptsChar(char32_t key) {
  return key == 0 || (key >= U'0' && key <= U'9') || key == U'-' || key == U'+' || key < U' ';
}

// `value` within MinValue and MaxValue (a MaxValue below MinValue counts as
// MinValue); with both 0 there are no bounds but those of an int.
int SpinBound(long long value, int min_value, int max_value);

}  // namespace vcl::detail
