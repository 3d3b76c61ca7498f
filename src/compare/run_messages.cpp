/*
 * Formats the Italian log lines and message-box texts that report how a run or preview ended, each
 * by plain concatenation of a fixed text with the mode, row count, report counts, path or error
 * message. The run handler logs the short forms and shows the box forms, which put each value on
 * its own line. run_phase turns each run step into the phase name used by the diagnostic report of
 * a failure.
 */
#include "compare/run_messages.hpp"

namespace brelvo {

std::string run_completed_log(CompareMode condition, std::size_t rows) {
    // condition_label supplies the word for the comparison mode.
    return std::string("Elaborazione completata con condizione di ") + condition_label(condition) +
           ". Righe prodotte: " + std::to_string(rows);
}

std::string run_file_log(const std::string& path) { return "File generato: " + path; }

std::string run_success_box(std::size_t rows, const std::string& path) {
    return "File Excel generato correttamente.\n\nRighe prodotte: " + std::to_string(rows) + "\nPercorso: " + path;
}

std::string report_completed_log(const ReportCounts& counts) {
    return "Report delle differenze completato: " + std::to_string(counts.changed_keys) + " chiavi modificate, " +
           std::to_string(counts.rows_only_in_file1) + " righe solo nel File 1, " +
           std::to_string(counts.rows_only_in_file2) + " righe solo nel File 2, " +
           std::to_string(counts.repeated_key_lines()) + " chiavi ripetute.";
}

std::string report_success_box(const ReportCounts& counts, const std::string& path) {
    return "File Excel generato correttamente.\n\nChiavi modificate: " + std::to_string(counts.changed_keys) +
           "\nRighe solo nel File 1: " + std::to_string(counts.rows_only_in_file1) +
           "\nRighe solo nel File 2: " + std::to_string(counts.rows_only_in_file2) +
           "\nChiavi ripetute: " + std::to_string(counts.repeated_key_lines()) + "\nPercorso: " + path;
}

std::string run_failure_log(const std::string& message) { return "Errore durante l'elaborazione: " + message; }

// The box puts the message on a line of its own after the heading, while the log keeps both on one
// line.
std::string run_failure_box(const std::string& message) { return "Errore durante l'elaborazione:\n" + message; }

std::string preview_failure_log(const std::string& message) { return "Errore anteprima: " + message; }

const char* run_phase(RunStep step) {
    switch (step) {
        case RunStep::KeysOfFile1: return "run_comparison / chiavi del File 1";
        case RunStep::KeysOfFile2: return "run_comparison / chiavi del File 2";
        case RunStep::Choices: return "run_comparison / lettura delle scelte";
        case RunStep::Result: return "run_comparison / costruzione del risultato";
    }
    // Reached only for a value outside the four listed steps, such as an integer cast to RunStep;
    // it then names the run as a whole.
    return "run_comparison";
}

}  // namespace brelvo
