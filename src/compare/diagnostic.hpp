#pragma once
// The diagnostic report of a failed run, logged after the failure's message.

#include <exception>
#include <string>

namespace brelvo {

/// A multi-line text (lines joined by line feeds, no final one):
///   "Rapporto diagnostico"
///   "Tipo: {kind}"          Failure::kind() (e.g. "RuleError"), or the C++
///                           type of any other exception (e.g. "std::bad_alloc")
///   "Messaggio: {what}"
///   "Fase: {where}"         the run step where it arose, as the caller names it
///                           (e.g. "run_comparison / validazione", "... / chiavi
///                           del File 1", "... / costruzione del risultato",
///                           "... / scrittura del file")
/// followed by "Causa: ..." lines for exceptions nested with
/// std::throw_with_nested, innermost last. Never throws.
std::string diagnostic_report(const std::exception& failure, const std::string& where);

}  // namespace brelvo
