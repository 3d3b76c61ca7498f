#pragma once
// The text of the key preview.

#include <string>

#include "compare/key_labels.hpp"
#include "compare/keys.hpp"

namespace brelvo {

/// How many keys of each file the preview lists.
inline constexpr std::size_t kPreviewKeys = 10;

/// The preview's lines joined by single line feeds (no final line feed):
///   "Anteprima valori elaborati:"
///   ""
///   "File 1 / colonna '{column1_name}':"  (a key of one column), or
///   "File 1 / colonne '{first}' + '{second}':" (+ " + '{third}'"), for a
///                          key of several columns
///   "  - {key}"            for each of the first ten keys of file 1
///   ""
///   "File 2 / colonna '{column2_name}':"
///   "  - {key}"            for each of the first ten keys of file 2
/// Keys and names are inserted as they are (the text is shown, never evaluated).
std::string build_preview_text(const KeyLabels& columns1, const KeyColumn& keys1, const KeyLabels& columns2,
                               const KeyColumn& keys2);

}  // namespace brelvo
