#pragma once
// The fixed texts with which the run and the preview report their outcome in
// the log and in their message boxes, so that the handlers and their tests
// share one spelling.

#include <cstddef>
#include <string>

#include "compare/comparison.hpp"
#include "compare/difference_report.hpp"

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
/// "Report delle differenze completato: {m} chiavi modificate, {a} righe solo
/// nel File 1, {b} righe solo nel File 2, {d} chiavi ripetute."
std::string report_completed_log(const ReportCounts& counts);
/// "File Excel generato correttamente.\n\nChiavi modificate: {m}\nRighe solo
/// nel File 1: {a}\nRighe solo nel File 2: {b}\nChiavi ripetute: {d}\nPercorso: {path}"
std::string report_success_box(const ReportCounts& counts, const std::string& path);
/// "Errore durante l'elaborazione: {message}"
std::string run_failure_log(const std::string& message);
/// "Errore durante l'elaborazione:\n{message}"
std::string run_failure_box(const std::string& message);
/// "Errore anteprima: {message}" (the preview's box shows the message alone)
std::string preview_failure_log(const std::string& message);

/// The steps of a run as the diagnostic report of its failure names them
/// ("Fase: {phase}"): the validation, each step the run reports, the writing.
inline constexpr const char* kValidationPhase = "run_comparison / validazione";
const char* run_phase(RunStep step);
inline constexpr const char* kWritingPhase = "run_comparison / scrittura del file";

}  // namespace brelvo
