#include "compare/run_messages.hpp"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(RunMessages, ExactTexts) {
    EXPECT_EQ(run_completed_log(CompareMode::Equal, 12), "Elaborazione completata con condizione di uguaglianza. Righe prodotte: 12");
    EXPECT_EQ(run_completed_log(CompareMode::Different, 0),
              "Elaborazione completata con condizione di disuguaglianza. Righe prodotte: 0");
    EXPECT_EQ(run_file_log("/tmp/a b.xlsx"), "File generato: /tmp/a b.xlsx");
    EXPECT_EQ(run_success_box(3, "/tmp/out.xlsx"),
              "File Excel generato correttamente.\n\nRighe prodotte: 3\nPercorso: /tmp/out.xlsx");
    EXPECT_EQ(run_failure_log("Carica il File Excel 1."), "Errore durante l'elaborazione: Carica il File Excel 1.");
    EXPECT_EQ(run_failure_box("Carica il File Excel 1."), "Errore durante l'elaborazione:\nCarica il File Excel 1.");
    EXPECT_EQ(preview_failure_log("x"), "Errore anteprima: x");
}

}  // namespace
}  // namespace brelvo
