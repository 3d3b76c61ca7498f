/*
 * Fixes the exact Italian texts of the log lines and message boxes shown after a comparison run, a
 * failed run, a failed preview and a change report, so any wording change shows up here.
 */
#include "compare/run_messages.hpp"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(RunMessages, ExactTexts) {
    // The compare mode only swaps "uguaglianza" for "disuguaglianza"; the row count is printed as
    // given, including 0.
    EXPECT_EQ(run_completed_log(CompareMode::Equal, 12), "Elaborazione completata con condizione di uguaglianza. Righe prodotte: 12");
    EXPECT_EQ(run_completed_log(CompareMode::Different, 0),
              "Elaborazione completata con condizione di disuguaglianza. Righe prodotte: 0");
    EXPECT_EQ(run_file_log("/tmp/a b.xlsx"), "File generato: /tmp/a b.xlsx");
    EXPECT_EQ(run_success_box(3, "/tmp/out.xlsx"),
              "File Excel generato correttamente.\n\nRighe prodotte: 3\nPercorso: /tmp/out.xlsx");
    // The log form keeps the error on the same line after a colon and a space, while the box form
    // puts it on a line of its own.
    EXPECT_EQ(run_failure_log("Carica il File Excel 1."), "Errore durante l'elaborazione: Carica il File Excel 1.");
    EXPECT_EQ(run_failure_box("Carica il File Excel 1."), "Errore durante l'elaborazione:\nCarica il File Excel 1.");
    EXPECT_EQ(preview_failure_log("x"), "Errore anteprima: x");
}

TEST(RunMessages, ChangeReportTexts) {
    ReportCounts c;
    c.changed_keys = 4;
    c.rows_only_in_file1 = 3;
    c.rows_only_in_file2 = 5;
    c.repeated_keys1 = 1;
    c.repeated_keys2 = 2;
    // Repeated keys are reported as a single total: 1 from file 1 plus 2 from file 2 gives 3.
    EXPECT_EQ(report_completed_log(c),
              "Report delle differenze completato: 4 chiavi modificate, 3 righe solo nel File 1, 5 righe solo nel "
              "File 2, 3 chiavi ripetute.");
    EXPECT_EQ(report_success_box(c, "/tmp/report.xlsx"),
              "File Excel generato correttamente.\n\nChiavi modificate: 4\nRighe solo nel File 1: 3\nRighe solo "
              "nel File 2: 5\nChiavi ripetute: 3\nPercorso: /tmp/report.xlsx");
}

}  // namespace
}  // namespace brelvo
