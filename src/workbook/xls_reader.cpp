#include "workbook/xls_reader.hpp"

#include "workbook/failure.hpp"

// Placeholder until the .xls reader lands: opening an .xls fails through the
// ordinary failure path with a clear message.
namespace brelvo {

std::vector<std::string> list_xls_sheets(const std::string&) {
    throw WorkbookError("Formato .xls non ancora supportato.");
}

SheetTable read_xls_sheet(const std::string&, const std::string&) {
    throw WorkbookError("Formato .xls non ancora supportato.");
}

}  // namespace brelvo
