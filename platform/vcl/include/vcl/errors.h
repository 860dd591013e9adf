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

// A failure of the user-interface driver: an unexpected or missing form or
// dialog, a script action that cannot be done, or no driver at all. The
// application's dispatch never swallows it, so it always reaches the test or
// the host.
VCL_EXCEPTION_CLASS(EUiError);

namespace text {

std::string DuplicateName(std::string_view name);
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

}  // namespace text
}  // namespace vcl
