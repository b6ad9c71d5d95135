// Exceptions of the form library, each able to name its own class in an error box.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// The root of the form library's errors. ClassName is what the start-up
// error box names, so it is the form library's word, not a C++ spelling.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual std::string ClassName() const { return "Exception"; }
};

// A stored form description that cannot be read or applied.
class EReadError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EReadError"; }
};

// A resource the executable should carry but does not.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EResNotFound"; }
};

// An operation the control cannot carry out, such as taking a text larger
// than it can hold.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInvalidOperation"; }
};

// The form library's own class name, or the demangled C++ type name of any
// other exception (e.g. "std::bad_alloc", "codepage::TextFault").
std::string ExceptionClassName(const std::exception& error);

}  // namespace platform
