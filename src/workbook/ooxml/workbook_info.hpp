#pragma once
// What the workbook part of an Office Open XML package tells a reader,
// whether the part is XML (.xlsx) or BIFF12 records (.xlsb): its sheets in
// order, where each sheet's part is, the date system, and the styles and
// shared-string parts, found through the part's relationships.

#include <string>
#include <string_view>
#include <vector>

#include "workbook/ooxml/ooxml_package.hpp"

namespace brelvo {

struct SheetEntry {
    std::string name;  // exactly as stored
    std::string part;  // resolved part name; empty when the relationship is missing
    /// False for chart sheets, macro sheets and dialog sheets: they have no
    /// cell grid, so they are neither listed nor read.
    bool cells = true;
    /// Hidden or very hidden in Excel. Such a sheet is listed all the same:
    /// it holds cells the user may compare.
    bool hidden = false;
};

struct WorkbookInfo {
    std::string part;  // the workbook part itself
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    std::string styles_part;          // empty when absent
    std::string shared_strings_part;  // empty when absent
};

/// The workbook `part` and the parts its relationships `rels` name for the
/// whole workbook (styles, shared strings), with no sheets yet.
WorkbookInfo workbook_info_of(const std::string& part, const std::vector<Relationship>& rels);

/// Points `sheet` at the part of relationship `id` among `rels`, and tells
/// whether it is a worksheet; a sheet whose relationship is missing keeps an
/// empty part.
void resolve_sheet_part(const std::vector<Relationship>& rels, std::string_view id, SheetEntry& sheet);

/// The names of the sheets that hold cells, in workbook order.
std::vector<std::string> worksheet_names(const WorkbookInfo& info);

}  // namespace brelvo
