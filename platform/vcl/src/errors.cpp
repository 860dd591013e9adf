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
std::string DeleteRecordQuestion() { return "Delete record?"; }
std::string DeleteSelectedRecordsQuestion() { return "Delete all selected records?"; }
std::string GridIndexError() { return "Grid index out of range"; }
std::string CannotOpenFile(std::string_view path) {
  return "Cannot open file \"" + std::string(path) + "\"";
}
std::string LocalizerFileError(std::string_view path, int line, std::string_view reason) {
  return std::string(path) + " (line " + std::to_string(line) + "): " + std::string(reason);
}
std::string NoDriver(std::string_view what) {
  return "No user interface to show " + std::string(what);
}

}  // namespace vcl::text
