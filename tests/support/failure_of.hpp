#pragma once
// What a test asks of an action that may be refused: the message it was
// refused with, so that a case states the exact sentence the user sees.

#include <functional>
#include <string>

#include "workbook/failure.hpp"

namespace brelvo::testing {

/// The message of the Failure `action` throws, or "" when it succeeds.
inline std::string failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& e) {
        return e.what();
    }
    return "";
}

}  // namespace brelvo::testing
