#pragma once
// The common precondition of the preview and of the comparison run.

#include <string>

#include "workbook/sheet_table.hpp"

namespace brelvo {

/// The part of the form that validation looks at.
struct ValidationInput {
    const SheetTable* df1 = nullptr;
    const SheetTable* df2 = nullptr;
    std::string column1_name;
    std::string column2_name;
    std::string output_path;
};

/// Checks the form in the fixed order; throws ValidationError with the first
/// failing check's message. Changes nothing.
void _validate(const ValidationInput& form);

}  // namespace brelvo
