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
// "No user interface to show the form F_X (TF_X) "caption"" and the dialog twin.
std::string NoDriver(std::string_view what);

}  // namespace text
}  // namespace vcl
