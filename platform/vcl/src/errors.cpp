// Texts of the form layer's errors, as the platform words them.
#include "vcl/errors.h"

namespace vcl::text {

std::string DuplicateName(std::string_view name) {
  return "A component named " + std::string(name) + " already exists";
}
std::string InvalidName(std::string_view name) {
  return "Component name \"" + std::string(name) + "\" is not a valid identifier";
}
std::string CannotFocus() { return "Cannot focus a disabled or invisible window"; }
std::string CannotShowModal() { return "Cannot make a visible window modal"; }
std::string ListIndexError(int index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}
std::string MaskEditError() { return "Invalid input value.  Use escape key to abandon changes"; }
std::string UnknownShortCut(std::string_view text) {
  return "\"" + std::string(text) + "\" is not a valid shortcut";
}
std::string UnknownGraphicFormat() { return "Unknown picture file extension"; }
std::string NoDriver(std::string_view what) {
  return "No user interface to show " + std::string(what);
}

}  // namespace vcl::text
