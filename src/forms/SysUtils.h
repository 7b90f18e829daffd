// The exception classes that handlers raise and the event loop reports.
#pragma once

#include <exception>
#include <string>

#include "System.h"

class Exception : public std::exception {
public:
  explicit Exception(String message);
  const String& Message() const { return FMessage; }
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  String FMessage;
  std::string FWhat;
};

// Raised when memory runs out; std::bad_alloc is reported as this class.
class EOutOfMemory : public Exception {
public:
  EOutOfMemory();
  const char* ClassName() const override { return "EOutOfMemory"; }
};

// Raised when the window system fails to make or show a window.
class EOSError : public Exception {
public:
  EOSError(unsigned errorCode, const String& systemText);
  unsigned ErrorCode() const { return FErrorCode; }
  const char* ClassName() const override { return "EOSError"; }

private:
  unsigned FErrorCode;
};
