#include "compare/run_messages.hpp"

namespace brelvo {

std::string run_completed_log(CompareMode condition, std::size_t rows) {
    return std::string("Elaborazione completata con condizione di ") + condition_label(condition) +
           ". Righe prodotte: " + std::to_string(rows);
}

std::string run_file_log(const std::string& path) { return "File generato: " + path; }

std::string run_success_box(std::size_t rows, const std::string& path) {
    return "File Excel generato correttamente.\n\nRighe prodotte: " + std::to_string(rows) + "\nPercorso: " + path;
}

std::string run_failure_log(const std::string& message) { return "Errore durante l'elaborazione: " + message; }

std::string run_failure_box(const std::string& message) { return "Errore durante l'elaborazione:\n" + message; }

std::string preview_failure_log(const std::string& message) { return "Errore anteprima: " + message; }

}  // namespace brelvo
