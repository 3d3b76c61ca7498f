#pragma once
// The physical floor of reading a worksheet: inflating its part of the zip
// package and looking at every byte once. No reader can do less work, so a
// reader's time divided by this one says how close to the floor it is.

#include <cstdint>
#include <string>

namespace brelvo::bench {

struct FloorScan {
    std::uint64_t xml_bytes = 0;  // size of the inflated worksheet part
    std::uint64_t tags = 0;       // number of '<' in it
};

/// The zip entry of the first worksheet of the workbook at `path`
/// ("xl/worksheets/sheet1.xml" when present, else the first entry under
/// "xl/worksheets/" ending in ".xml"). Throws std::runtime_error.
std::string first_worksheet_entry(const std::string& path);

/// Whether the zip file `path` has an entry named exactly `entry`.
bool has_entry(const std::string& path, const std::string& entry);

/// Inflates entry `entry` of the zip file `path` with libzip + zlib in 1 MiB
/// chunks and counts its '<' bytes. Throws std::runtime_error.
FloorScan inflate_and_scan(const std::string& path, const std::string& entry);

}  // namespace brelvo::bench
