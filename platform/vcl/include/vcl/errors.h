// The exception classes of the form layer and the texts they carry. Every
// text a user or a caller sees from this layer is built here.
#pragma once

#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace vcl {

// Declares an exception class of this layer with the platform's class name.
#define VCL_EXCEPTION_CLASS(Name)                            \
  class Name : public rtl::Exception {                       \
   public:                                                   \
    using rtl::Exception::Exception;                         \
    const char* ClassName() const override { return #Name; } \
  }

VCL_EXCEPTION_CLASS(EComponentError);
VCL_EXCEPTION_CLASS(EInvalidOperation);
VCL_EXCEPTION_CLASS(EMenuError);
VCL_EXCEPTION_CLASS(EInvalidGraphic);
VCL_EXCEPTION_CLASS(EDBEditError);
VCL_EXCEPTION_CLASS(EListError);
VCL_EXCEPTION_CLASS(EFOpenError);
// A value that an editor's validation refused; the text is the handler's.
VCL_EXCEPTION_CLASS(EcxEditValidationError);

// A failure of the user-interface driver: an unexpected or missing form or
// dialog, a script action that cannot be done, or no driver at all. The
// application's dispatch never swallows it, so it always reaches the test or
// the host.
VCL_EXCEPTION_CLASS(EUiError);

namespace text {

std::string DuplicateName(std::string_view name);
// "TF_X F_X has no component named DBEdti1" and "DBEdit1 (TLabel) of TF_X
// F_X is not a TDBEdit": a control asked for by a name it does not carry.
std::string ComponentMissing(std::string_view owner_class, std::string_view owner,
                             std::string_view name);
std::string ComponentOfOtherClass(std::string_view owner_class, std::string_view owner,
                                  std::string_view name, std::string_view class_name,
                                  std::string_view wanted);
std::string InvalidName(std::string_view name);
std::string CannotFocus();
std::string CannotShowModal();
std::string ListIndexError(int index);
std::string MaskEditError();
std::string UnknownShortCut(std::string_view text);
std::string UnknownGraphicFormat();
// The navigator's and the data grid's delete question: "Delete record?".
std::string DeleteRecordQuestion();
// The data grid's question for several selected rows.
std::string DeleteSelectedRecordsQuestion();
// "Grid index out of range" and the localizer's file errors.
std::string GridIndexError();
std::string CannotOpenFile(std::string_view path);
std::string LocalizerFileError(std::string_view path, int line, std::string_view reason);
// "No user interface to show the form F_X (TF_X) "caption"" and the dialog twin.
std::string NoDriver(std::string_view what);
std::string ControlParentOfItself();
// Written to standard error when the exception handler fails on an error of
// a form's OnDestroy, which may not leave the destruction.
std::string HandlerFailedInDestruction(std::string_view form, std::string_view message);
std::string MenuInsertedTwice();
// "'<text>' is not a valid date", the date picker's refusal of a typed date.
std::string InvalidDate(std::string_view text);
// "'<text>' is not a valid time", the time edit's refusal.
std::string InvalidTime(std::string_view text);
// A picture file that cannot be read, or whose bytes are not a picture of
// its format ("PNG image is not valid: <reason>").
std::string CannotOpenPicture(std::string_view path);
std::string InvalidImage(std::string_view format, std::string_view reason);

// Texts of the user-interface driver's failures (EUiError), naming the
// component as "Name (ClassName)".
std::string NoComponentNamed(std::string_view form, std::string_view form_class,
                             std::string_view name);
std::string NotOfKind(std::string_view name, std::string_view class_name, std::string_view what);
std::string CannotClick(std::string_view name, std::string_view class_name);
std::string MenuItemNotClickable(std::string_view name, bool enabled);
// "cannot <action> Name (Class): it is not showing" / "... disabled" and
// "... its parent P is disabled".
std::string ControlNotUsable(std::string_view action, std::string_view name,
                             std::string_view class_name, bool showing);
std::string ParentDisabled(std::string_view action, std::string_view name,
                           std::string_view class_name, std::string_view parent);
std::string NoItems(std::string_view item, std::string_view name, std::string_view class_name);
// "Name (Class) has no <kind> "<item>"" (kind "item", "button", "column",
// "visible tab"; empty: "has no "<item>"").
std::string HasNo(std::string_view name, std::string_view class_name, std::string_view kind,
                  std::string_view item);
std::string NoRow(std::string_view name, std::string_view class_name, std::string_view number);
std::string CannotDo(std::string_view name, std::string_view class_name, std::string_view item);
// "no hand-over of Name (Class) came within N s" (the script's wait).
std::string NoHandOver(std::string_view name, std::string_view class_name, int seconds);
// "no showing form named F" (a timer named as F.Timer).
std::string NoShowingForm(std::string_view form);
// What the scripted driver reports when a run leaves its script: `shown`
// and `expected` are the labels of a form or dialog ("form F_X (TF_X) "Cap"",
// "warning dialog "Text" (line 4)"); `expected` empty when nothing was.
std::string Unexpected(std::string_view shown, std::string_view expected);
std::string NotInnermostModal(std::string_view form);
std::string StillOpen(std::string_view form);
std::string ClosedWithActionsLeft(std::string_view form, std::size_t left, std::string_view first);
std::string NoButtonForAnswer(std::string_view dialog, std::string_view answer);
std::string NeverCame(std::string_view expected);
// `why` names the cause when there is one beyond "cannot read".
std::string CannotReadScript(std::string_view path, std::string_view why = {});
std::string CannotWriteLog(std::string_view path);
std::string ScriptLineError(std::string_view origin, int line, std::string_view why);
std::string NotAModalResult(std::string_view text);
std::string NotADialogKind(std::string_view text);

}  // namespace text
}  // namespace vcl
