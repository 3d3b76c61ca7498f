#pragma once
// The text of the key preview.

#include <string>

#include "compare/keys.hpp"

namespace brelvo {

/// "Anteprima valori elaborati:" with the first ten keys of each file under
/// the headings naming the chosen columns, lines joined by single line feeds.
std::string build_preview_text(const std::string& column1_name, const KeyColumn& keys1,
                               const std::string& column2_name, const KeyColumn& keys2);

}  // namespace brelvo
