#pragma once
// The physical floor of reading a workbook: what no reader of the format can
// do without. For a zip package that is inflating the parts a read needs
// with the fastest inflater at hand (ISA-L, the program's own), checking
// each against the CRC-32 and size the package directory records, and
// looking at every inflated byte once; the compressed bytes are read into
// memory first, untimed, so the floor has no file reading in it at all. A
// reader's time divided by this one says how much of it is the reader's own
// work (parsing cells, filling the table).
//
// The former figure, inflating with libzip + zlib in 1 MiB pieces as a
// reader built on libzip would, is kept beside it under its own name: it is
// what such a reader costs, not a floor for a reader that inflates with
// ISA-L.

#include <cstdint>
#include <string>
#include <vector>

namespace brelvo::bench {

struct FloorScan {
    std::uint64_t xml_bytes = 0;  // inflated size of the part(s)
    std::uint64_t tags = 0;       // number of '<' in them (0 when not scanned)
};

/// The zip entry of the first worksheet of the workbook at `path`
/// ("xl/worksheets/sheet1.xml" or ".bin" when present, else the first entry
/// directly under "xl/worksheets/" ending in ".xml" or ".bin"). Throws
/// std::runtime_error.
std::string first_worksheet_entry(const std::string& path);

/// Whether the zip file `path` has an entry named exactly `entry`.
bool has_entry(const std::string& path, const std::string& entry);

/// The parts of a workbook a read of its first sheet must inflate: for
/// .xlsx the first worksheet and the shared strings, for .xlsb the same
/// binary parts, for .ods content.xml.
std::vector<std::string> parts_a_read_needs(const std::string& path);

/// One part's stored bytes, held in memory, and what the directory says of it.
struct DeflatedPart {
    std::string name;
    std::vector<unsigned char> deflated;
    std::uint64_t size = 0;  // inflated size, as the directory records it
    std::uint32_t crc = 0;   // CRC-32 of the inflated bytes, likewise
};

/// Reads the raw deflate data of each of `entries` of the zip file `path`.
/// Throws std::runtime_error when one is missing or not deflated.
std::vector<DeflatedPart> load_deflated(const std::string& path, const std::vector<std::string>& entries);

/// Inflates each part with ISA-L into one 1 MiB buffer, checks its CRC-32
/// and size against the directory, and, with `scan`, counts its '<' bytes.
/// Throws std::runtime_error on a mismatch, so a figure is never of a
/// damaged or misread part.
FloorScan isal_inflate_check(const std::vector<DeflatedPart>& parts, bool scan);

/// The former figure: inflates entry `entry` of the zip file `path` with
/// libzip + zlib in 1 MiB chunks and counts its '<' bytes. Throws
/// std::runtime_error.
FloorScan zlib_inflate_and_scan(const std::string& path, const std::string& entry);

/// The floor of a file with nothing to inflate (.xls, delimited text): its
/// bytes read in 1 MiB pieces and looked at once (a count of one byte
/// value, `probe`). Throws std::runtime_error.
FloorScan read_and_scan(const std::string& path, unsigned char probe);

}  // namespace brelvo::bench
