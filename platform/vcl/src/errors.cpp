// Texts of the form layer's errors, as the platform words them.
#include "vcl/errors.h"

namespace vcl::text {

std::string DuplicateName(std::string_view name) {
  return "A component named " + std::string(name) + " already exists";
}
std::string ComponentMissing(std::string_view owner_class, std::string_view owner,
                             std::string_view name) {
  return std::string(owner_class) + " " + std::string(owner) + " has no component named " +
         std::string(name);
}
std::string ComponentOfOtherClass(std::string_view owner_class, std::string_view owner,
                                  std::string_view name, std::string_view class_name,
                                  std::string_view wanted) {
  return std::string(name) + " (" + std::string(class_name) + ") of " + std::string(owner_class) +
         " " + std::string(owner) + " is not a " + std::string(wanted);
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

std::string ControlParentOfItself() { return "A control cannot have itself as its parent"; }
std::string HandlerFailedInDestruction(std::string_view form, std::string_view message) {
  return "The exception handler failed on an error while " + std::string(form) +
         " was destroyed: " + std::string(message);
}
std::string MenuInsertedTwice() { return "Menu inserted twice"; }
std::string InvalidDate(std::string_view text) {
  return rtl::NotValidError(text, "date").Message();
}
std::string InvalidTime(std::string_view text) {
  return rtl::NotValidError(text, "time").Message();
}
std::string CannotOpenPicture(std::string_view path) { return CannotOpenFile(path); }
std::string InvalidImage(std::string_view format, std::string_view reason) {
  return std::string(format) + " image is not valid: " + std::string(reason);
}

namespace {

std::string Named(std::string_view name, std::string_view class_name) {
  return std::string(name) + " (" + std::string(class_name) + ")";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string NoComponentNamed(std::string_view form, std::string_view form_class,
                             std::string_view name) {
  return "the form " + Named(form, form_class) + " has no component named " + std::string(name);
}
std::string NotOfKind(std::string_view name, std::string_view class_name, std::string_view what) {
  return Named(name, class_name) + " is not " + std::string(what);
}
std::string CannotClick(std::string_view name, std::string_view class_name) {
  return "cannot click " + Named(name, class_name);
}
std::string MenuItemNotClickable(std::string_view name, bool enabled) {
  return "cannot click " + Named(name, "TMenuItem") + ": it is " +
         (enabled ? "hidden" : "disabled");
}
std::string ControlNotUsable(std::string_view action, std::string_view name,
                             std::string_view class_name, bool showing) {
  return "cannot " + std::string(action) + " " + Named(name, class_name) + ": it is " +
         (showing ? "disabled" : "not showing");
}
std::string ParentDisabled(std::string_view action, std::string_view name,
                           std::string_view class_name, std::string_view parent) {
  return "cannot " + std::string(action) + " " + Named(name, class_name) + ": its parent " +
         std::string(parent) + " is disabled";
}
std::string NoItems(std::string_view item, std::string_view name, std::string_view class_name) {
  return "cannot pick " + Quoted(item) + " in " + Named(name, class_name) + ": it has no items";
}
std::string HasNo(std::string_view name, std::string_view class_name, std::string_view kind,
                  std::string_view item) {
  return Named(name, class_name) + " has no " + (kind.empty() ? "" : std::string(kind) + " ") +
         Quoted(item);
}
std::string NoRow(std::string_view name, std::string_view class_name, std::string_view number) {
  return Named(name, class_name) + " has no row " + std::string(number);
}
std::string CannotDo(std::string_view name, std::string_view class_name, std::string_view item) {
  return Named(name, class_name) + " cannot do " + Quoted(item);
}
std::string NoHandOver(std::string_view name, std::string_view class_name, int seconds) {
  return "no hand-over of " + Named(name, class_name) + " came within " + std::to_string(seconds) +
         " s";
}
std::string NoShowingForm(std::string_view form) {
  return "no showing form named " + std::string(form);
}
std::string Unexpected(std::string_view shown, std::string_view expected) {
  return "unexpected " + std::string(shown) +
         (expected.empty() ? "" : "; expected " + std::string(expected));
}
std::string NotInnermostModal(std::string_view form) {
  return "actions asked for " + std::string(form) + ", which is not the innermost modal form";
}
std::string StillOpen(std::string_view form) {
  return std::string(form) + " is still open after its last scripted action";
}
std::string ClosedWithActionsLeft(std::string_view form, std::size_t left, std::string_view first) {
  return std::string(form) + " closed with " + std::to_string(left) +
         " scripted action(s) left, the first: " + std::string(first);
}
std::string NoButtonForAnswer(std::string_view dialog, std::string_view answer) {
  return std::string(dialog) + " has no button for the answer " + std::string(answer);
}
std::string NeverCame(std::string_view expected) {
  return "expected " + std::string(expected) + " never came";
}
std::string CannotReadScript(std::string_view path, std::string_view why) {
  return "cannot read the UI script " + std::string(path) + (why.empty() ? "" : ": ") +
         std::string(why);
}
std::string CannotWriteLog(std::string_view path) {
  return "cannot write the UI log " + std::string(path);
}
std::string ScriptLineError(std::string_view origin, int line, std::string_view why) {
  return std::string(origin) + ":" + std::to_string(line) + ": " + std::string(why);
}
std::string NotAModalResult(std::string_view text) {
  return Quoted(text) + " is not a modal result";
}
std::string NotADialogKind(std::string_view text) { return Quoted(text) + " is not a dialog kind"; }

}  // namespace vcl::text
