#pragma once
// The error classes of the program. Every failure is one of these, carrying the
// message that the error box shows; the class names are the ones users and
// developers of the program know from its messages.
#include <exception>
#include <string>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The class name that start-up failures print ("Exception %s in module ...").
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define VCL_EXCEPTION_CLASS(Name, Base)                                   \
  class Name : public Base {                                              \
   public:                                                                \
    using Base::Base;                                                     \
    const char* ClassName() const noexcept override { return #Name; }     \
  };

VCL_EXCEPTION_CLASS(EStreamError, Exception)
VCL_EXCEPTION_CLASS(EFOpenError, EStreamError)
VCL_EXCEPTION_CLASS(EReadError, EStreamError)
VCL_EXCEPTION_CLASS(EFCreateError, EStreamError)
VCL_EXCEPTION_CLASS(EWriteError, EStreamError)
VCL_EXCEPTION_CLASS(EInvalidOperation, Exception)
VCL_EXCEPTION_CLASS(EInvalidGraphic, Exception)
VCL_EXCEPTION_CLASS(EOutOfResources, Exception)
VCL_EXCEPTION_CLASS(EOutOfMemory, Exception)

// An I/O error of the line reader; carries the reader's result code.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  int ErrorCode;
};

// A failed system call, with the system's error code.
class EOSError : public Exception {
 public:
  EOSError(std::string message, int errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EOSError"; }
  int ErrorCode;
};

// Fixed messages shared by several modules.
inline constexpr const char* SOutOfMemory = "Out of memory";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SOutOfResources = "Out of system resources";

[[noreturn]] void OutOfMemoryError();

}  // namespace vcl
