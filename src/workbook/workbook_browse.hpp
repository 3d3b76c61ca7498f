#pragma once
// What a browse gets from a workbook in one opening of the file: the names
// of its sheets and its first sheet read, as the file section shows them.

#include <optional>
#include <string>
#include <vector>

#include "workbook/sheet_table.hpp"

namespace brelvo {

struct WorkbookBrowse {
    /// The sheets, in workbook order, exactly as stored.
    std::vector<std::string> sheets;
    /// The first sheet read; empty when there are no sheets.
    std::optional<SheetTable> first;
};

}  // namespace brelvo
