#pragma once
// The fixed texts with which the run and the preview report their outcome in
// the log and in their message boxes, so that the handlers and their tests
// share one spelling.

#include <cstddef>
#include <string>

#include "compare/comparison.hpp"

namespace brelvo {

/// Logged when a run starts.
inline constexpr const char* kRunStartedLog = "Avvio elaborazione...";
/// Logged after the preview box is closed.
inline constexpr const char* kPreviewDoneLog = "Anteprima delle chiavi elaborate generata.";

/// "Elaborazione completata con condizione di {uguaglianza|disuguaglianza}. Righe prodotte: {rows}"
std::string run_completed_log(CompareMode condition, std::size_t rows);
/// "File generato: {path}"
std::string run_file_log(const std::string& path);
/// "File Excel generato correttamente.\n\nRighe prodotte: {rows}\nPercorso: {path}"
std::string run_success_box(std::size_t rows, const std::string& path);
/// "Errore durante l'elaborazione: {message}"
std::string run_failure_log(const std::string& message);
/// "Errore durante l'elaborazione:\n{message}"
std::string run_failure_box(const std::string& message);
/// "Errore anteprima: {message}" (the preview's box shows the message alone)
std::string preview_failure_log(const std::string& message);

}  // namespace brelvo
