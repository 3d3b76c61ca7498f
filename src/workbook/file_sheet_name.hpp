#pragma once
// The name of the one sheet of a file whose format names no sheet (a
// delimited text, an Excel 2.1-4.0 worksheet): the file's name without its
// folders and its extension, as Excel shows it, without leading and
// trailing spaces, since the form trims a sheet's name before reading it.

#include <string>

namespace brelvo {

std::string file_sheet_name(const std::string& path);

}  // namespace brelvo
