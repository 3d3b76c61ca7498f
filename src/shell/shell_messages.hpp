#pragma once
// The log entries of the shell itself: the window ready, the form reset.

namespace brelvo {

/// The log's first line, written when the window is built.
inline constexpr const char* kAppReadyLog = "Applicazione pronta.";
/// Logged by Reset.
inline constexpr const char* kFormResetLog = "Form resettata.";

}  // namespace brelvo
