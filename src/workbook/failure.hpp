#pragma once
// A failure of any operation of the program: it carries the one message text
// that the handler which started the action shows to the user.

#include <stdexcept>
#include <string>

namespace brelvo {

/// A failure with a user-facing (Italian) message. Every operation that can
/// fail throws this (or a subclass); handlers catch it at their top.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    /// Short name of the failure's kind, used in the diagnostic report.
    virtual const char* kind() const noexcept { return "Failure"; }
};

/// A workbook could not be listed, read or written.
class WorkbookError : public Failure {
public:
    using Failure::Failure;
    const char* kind() const noexcept override { return "WorkbookError"; }
};

/// The form does not allow the requested action (a missing file, column, path).
class ValidationError : public Failure {
public:
    using Failure::Failure;
    const char* kind() const noexcept override { return "ValidationError"; }
};

/// A key rule cannot be applied (empty or invalid regular expression...).
class RuleError : public Failure {
public:
    using Failure::Failure;
    const char* kind() const noexcept override { return "RuleError"; }
};

}  // namespace brelvo
