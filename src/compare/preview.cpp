/*
 * Builds the key preview text: a fixed heading, then one block per file, each a line naming its
 * key columns followed by up to kPreviewKeys of its derived keys, with file 1's block and file 2's
 * block separated by one blank line.
 */
#include "compare/preview.hpp"

#include <algorithm>

namespace brelvo {
namespace {

void append_file(std::string& out, int file_num, const KeyLabels& columns, const KeyColumn& keys) {
    out += "File ";
    out += std::to_string(file_num);
    // The label is singular for one key column and plural for two or three, whose quoted names are
    // then joined by " + ".
    out += columns.size() == 1 ? " / colonna " : " / colonne ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += " + ";
        out += '\'';
        out += columns[i];
        out += '\'';
    }
    out += ':';
    // A file with fewer keys than kPreviewKeys lists all of them; a file with no rows leaves its
    // header line alone.
    for (std::size_t i = 0; i < std::min(keys.size(), kPreviewKeys); ++i) {
        out += "\n  - ";
        out += keys[i];
    }
}

}  // namespace

std::string build_preview_text(const KeyLabels& columns1, const KeyColumn& keys1, const KeyLabels& columns2,
                               const KeyColumn& keys2) {
    std::string out = "Anteprima valori elaborati:\n\n";
    append_file(out, 1, columns1, keys1);
    out += "\n\n";
    append_file(out, 2, columns2, keys2);
    return out;
}

}  // namespace brelvo
