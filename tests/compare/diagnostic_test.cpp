/*
 * Checks the text diagnostic_report builds from a caught exception and the step that failed. The
 * text is a fixed heading, then labelled Tipo, Messaggio and Fase lines. An exception that carries
 * a nested one adds a Causa line with the inner kind and message.
 */
#include "compare/diagnostic.hpp"

#include <gtest/gtest.h>

#include <new>

#include "workbook/failure.hpp"

namespace brelvo {
namespace {

TEST(DiagnosticReport, NamesKindMessageAndStep) {
    EXPECT_EQ(diagnostic_report(RuleError("Regex File 1 abilitata ma pattern non valorizzato."),
                                "derivazione delle chiavi del File 1"),
              "Rapporto diagnostico\nTipo: RuleError\nMessaggio: Regex File 1 abilitata ma pattern non valorizzato.\n"
              "Fase: derivazione delle chiavi del File 1");
    EXPECT_EQ(diagnostic_report(std::bad_alloc(), "costruzione del risultato"),
              "Rapporto diagnostico\nTipo: std::bad_alloc\nMessaggio: std::bad_alloc\nFase: costruzione del risultato");
}

TEST(DiagnosticReport, ListsNestedCauses) {
    try {
        try {
            throw std::runtime_error("disk full");
        } catch (...) {
            // throw_with_nested makes the thrown WorkbookError carry the runtime_error being
            // handled, and the report lists that as its cause.
            std::throw_with_nested(WorkbookError("Impossibile scrivere il file."));
        }
    } catch (const std::exception& e) {
        const std::string report = diagnostic_report(e, "scrittura del file");
        // rfind from position 0 can only match at the start, so this checks a prefix and lets
        // further lines follow.
        EXPECT_EQ(report.rfind("Rapporto diagnostico\nTipo: WorkbookError\nMessaggio: Impossibile scrivere il file.\n"
                               "Fase: scrittura del file\nCausa: std::runtime_error: disk full", 0),
                  0u)
            << report;
    }
}

}  // namespace
}  // namespace brelvo
