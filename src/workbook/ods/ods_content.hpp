#pragma once
// The content part of an OpenDocument spreadsheet (content.xml): its sheets
// are the table:table elements of office:spreadsheet, in order, each a run
// of rows and cells with repeat counts. It is read in one streaming pass;
// a repeat count is never an allocation: repeated empty rows and columns
// only move the position, and repeated values are bounded by the sheet's
// limits and the table's cell bound before anything is stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workbook/cells/table_filler.hpp"
#include "workbook/ods/ods_number_styles.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// The names of the sheets in the content part read from `source` (part
/// `part`, named in error messages), in document order. Throws WorkbookError.
std::vector<std::string> read_ods_sheet_names(ByteSource& source, const std::string& part);

/// How a sheet is read.
struct OdsReadOptions {
    /// Whether cells of the usual shapes are scanned straight from the
    /// buffer. The result is the same either way; tests and the fuzzer turn
    /// it off to compare the fast path with the general one.
    bool fast_path = true;
    /// When set, counts the cells that went through the fast path (tests
    /// check with it that the fast path is the one they exercise).
    std::size_t* fast_cells = nullptr;
    /// The number styles of styles.xml, which the part's automatic styles
    /// join; cells keep the formats they give (none when null).
    OdsNumberStyles* styles = nullptr;
    /// The content part's size as the package declares it (0 when not
    /// known): the table's rows and texts are reserved from it.
    std::uint64_t part_size = 0;
};

/// Reads the cells of the first sheet named exactly as `filler`'s sheet
/// into `filler`, whose table gains the columns and rows up to the last
/// cell that holds a value. False when there is no such sheet. Throws
/// WorkbookError.
bool read_ods_sheet_cells(ByteSource& source, const std::string& part, const OdsReadOptions& options,
                          TableFiller& filler);

/// The names of the sheets in the content part read from `source`, and the
/// cells of the first sheet into `first`, made for it with `max_cells`: a
/// browse's listing and reading in one pass. Throws WorkbookError.
std::vector<std::string> read_ods_sheet_names_and_first(ByteSource& source, const std::string& part,
                                                        const OdsReadOptions& options, std::size_t max_cells,
                                                        std::optional<TableFiller>& first);

}  // namespace brelvo
