#include "workbook/cells/header_labels.hpp"

#include <unordered_map>
#include <unordered_set>

#include "workbook/cells/cell_text.hpp"

namespace brelvo {

std::vector<std::string> header_labels(const std::vector<CellValue>& header) {
    std::vector<std::string> labels;
    labels.reserve(header.size());
    std::unordered_set<std::string> taken;
    taken.reserve(header.size());
    // Per base text, the k its next repeat tries first. Labels are only
    // ever added, so the smallest free k of a base never goes down: a header
    // of thousands of equal cells costs one try per label, not one per
    // earlier repeat.
    std::unordered_map<std::string, std::size_t> next_k;
    for (std::size_t col = 0; col < header.size(); ++col) {
        std::string base = cell_text(header[col]);
        if (base.empty()) base = "Colonna " + column_letters(col);
        std::string label = base;
        // A later column never takes a label that an earlier one holds, even
        // when the earlier one got it by renaming ("A", "A", "A (2)" gives
        // "A", "A (2)", "A (2) (2)"), so the result is unique in one pass.
        if (taken.count(label) != 0) {
            std::size_t& k = next_k.try_emplace(base, 2).first->second;
            for (;; ++k) {
                label = base + " (" + std::to_string(k) + ")";
                if (taken.count(label) == 0) break;
            }
            ++k;
        }
        taken.insert(label);
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace brelvo
