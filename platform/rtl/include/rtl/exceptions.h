// The runtime's exception hierarchy. Every error the system raises derives
// from rtl::Exception, whose Message() is the text a user or a caller sees.
// EAbort is the silent abort: the application's dispatch drops it without a
// word. Engine errors carry the engine's code and text (EDBEngineError).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }
  // The class-library name of the exception class ("Exception", "EAbort", ...).
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

// Declares a derived exception class with the class-library name `Name`.
#define RTL_EXCEPTION_CLASS(Name, Base)                      \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  }

// The silent abort. Its message is the class library's default text.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string message) : Exception(std::move(message)) {}
  const char* ClassName() const override { return "EAbort"; }
};

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

RTL_EXCEPTION_CLASS(EConvertError, Exception);
RTL_EXCEPTION_CLASS(EConfigError, Exception);
RTL_EXCEPTION_CLASS(EOSError, Exception);
RTL_EXCEPTION_CLASS(EStringListError, Exception);
RTL_EXCEPTION_CLASS(EDatabaseError, Exception);
RTL_EXCEPTION_CLASS(EVariantError, Exception);
RTL_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError);
RTL_EXCEPTION_CLASS(EVariantOverflowError, EVariantError);

// An input/output error of a file routine, with the operating system's
// error code (or the runtime's I/O code).
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::string message, int error_code = 0)
      : Exception(std::move(message)), ErrorCode(error_code) {}
  const char* ClassName() const override { return "EInOutError"; }
  int ErrorCode;
};

// The class library's text for a text that does not convert:
// EConvertError "'<text>' is not a valid <what>" (what: "date", "integer
// value", ...). Every StrTo... routine and every control that reads a typed
// value raises it.
inline EConvertError NotValidError(std::string_view text, std::string_view what) {
  return EConvertError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

// An error reported by the database engine: its code (the ORA number, or 0)
// and the engine's own text. Message() is what the dataset layer shows.
class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(int error_code, std::string engine_text, std::string message)
      : EDatabaseError(std::move(message)),
        error_code_(error_code),
        engine_text_(std::move(engine_text)) {}
  int ErrorCode() const { return error_code_; }
  const std::string& EngineText() const { return engine_text_; }
  const char* ClassName() const override { return "EDBEngineError"; }

 private:
  int error_code_;
  std::string engine_text_;
};

}  // namespace rtl
