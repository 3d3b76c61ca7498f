#include "compare/preview.hpp"

#include <algorithm>

namespace brelvo {
namespace {

void append_file(std::string& out, int file_num, const std::string& column, const KeyColumn& keys) {
    out += "File ";
    out += std::to_string(file_num);
    out += " / colonna '";
    out += column;
    out += "':";
    for (std::size_t i = 0; i < std::min(keys.size(), kPreviewKeys); ++i) {
        out += "\n  - ";
        out += keys[i];
    }
}

}  // namespace

std::string build_preview_text(const std::string& column1_name, const KeyColumn& keys1,
                               const std::string& column2_name, const KeyColumn& keys2) {
    std::string out = "Anteprima valori elaborati:\n\n";
    append_file(out, 1, column1_name, keys1);
    out += "\n\n";
    append_file(out, 2, column2_name, keys2);
    return out;
}

}  // namespace brelvo
