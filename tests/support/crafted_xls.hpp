#pragma once
// .xls workbooks crafted record by record, to show one fault of the reader
// at a time: BIFF records, the strings inside them, a workbook stream with
// its globals and worksheets (BOUNDSHEET offsets computed), and the
// compound file that holds the stream.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelvo::testing {

inline std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16)); }
inline std::string le_double(double d) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &d, 8);
    return out;
}

/// One record: id, length, body.
inline std::string biff_record(std::uint16_t id, std::string_view body) {
    return le16(id) + le16(static_cast<std::uint16_t>(body.size())) + std::string(body);
}

/// The characters of `ascii` as BIFF8 stores them: compressed (a byte each) or 16-bit.
inline std::string biff_chars(std::string_view ascii, bool wide) {
    std::string out;
    for (const char c : ascii) {
        out.push_back(c);
        if (wide) out.push_back('\0');
    }
    return out;
}

/// A BIFF8 string with a 16-bit count: count, flags, characters.
inline std::string biff8_string(std::string_view ascii, bool wide = false) {
    return le16(static_cast<std::uint16_t>(ascii.size())) + std::string(1, wide ? '\x01' : '\x00') +
           biff_chars(ascii, wide);
}

/// The first three fields of every cell record.
inline std::string cell_head(std::uint16_t row, std::uint16_t col, std::uint16_t xf = 0) {
    return le16(row) + le16(col) + le16(xf);
}

/// A worksheet of a crafted workbook: its BOUNDSHEET name (already
/// encoded: a BIFF8 short string or a BIFF5 byte string), its sheet type,
/// and the records between its BOF and EOF.
struct CraftedXlsSheet {
    std::string encoded_name;
    std::string records;
    std::uint8_t type = 0;  // 0 worksheet, 2 chart
};

/// A BIFF8 sheet name as BOUNDSHEET stores it (8-bit count, flags, characters).
inline std::string biff8_sheet_name(std::string_view ascii) {
    return std::string(1, static_cast<char>(ascii.size())) + '\0' + std::string(ascii);
}

/// A workbook stream: BOF (version `biff`, 8 or 5), the `globals` records,
/// one BOUNDSHEET per sheet, EOF, then each sheet's BOF, records and EOF.
inline std::string workbook_stream(const std::string& globals, const std::vector<CraftedXlsSheet>& sheets, int biff = 8) {
    const std::uint16_t version = biff == 8 ? 0x0600 : 0x0500;
    auto bof = [&](std::uint16_t type) {
        return biff_record(0x0809, le16(version) + le16(type) + std::string(biff == 8 ? 12 : 4, '\0'));
    };
    const std::string eof = biff_record(0x000A, "");
    std::size_t globals_size = bof(5).size() + globals.size() + eof.size();
    for (const auto& s : sheets) globals_size += 4 + 6 + s.encoded_name.size();
    std::string head = bof(5) + globals, bodies;
    for (const auto& s : sheets) {
        const auto offset = static_cast<std::uint32_t>(globals_size + bodies.size());
        head += biff_record(0x0085, le32(offset) + '\0' + static_cast<char>(s.type) + s.encoded_name);
        bodies += bof(s.type == 2 ? 0x0020 : 0x0010) + s.records + eof;
    }
    return head + eof + bodies;
}

/// The size crafted streams are padded to: at least 4,096 bytes, where the
/// format keeps streams in ordinary sectors rather than in the mini stream,
/// and not a whole number of sectors, so that the last sector is only in
/// part the stream's. A reader ignores what follows the last EOF.
inline constexpr std::size_t kCraftedStreamSize = 4096 + 100;

/// No entry, in a directory entry's links.
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

/// One directory entry of a crafted compound file after the root: a stream
/// (its bytes) or a storage, with its links in the directory's tree.
struct CraftedEntry {
    std::string name;
    std::string stream;
    char type = 2;  // 2 stream, 1 storage
    std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
};

/// A version 3 compound file (512-byte sectors): the root entry (id 0,
/// whose child is `root_child`), then `entries` as ids 1, 2, ...; each
/// stream padded to kCraftedStreamSize. The header is followed by the FAT
/// sector, the directory sectors, then the streams in entry order.
inline std::string compound_file_of(std::uint32_t root_child, std::vector<CraftedEntry> entries) {
    const std::size_t dir_sectors = (entries.size() + 1 + 3) / 4;
    std::size_t next = 1 + dir_sectors;  // the first sector after the directory
    std::vector<std::size_t> starts;
    for (auto& e : entries) {
        if (e.type == 2 && e.stream.size() < kCraftedStreamSize) e.stream.resize(kCraftedStreamSize, '\0');
        starts.push_back(next);
        next += (e.stream.size() + 511) / 512;
    }
    if (next > 128) return {};  // beyond one FAT sector: not needed by the tests
    std::string f(512 * (2 + dir_sectors), '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) { f.replace(at, 4, le32(v)); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { f.replace(at, 2, le16(v)); };
    f.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, 1);           // one FAT sector, sector 0
    put32(0x30, 1);           // the directory from sector 1
    put32(0x38, 4096);        // the mini stream cutoff
    put32(0x3C, 0xFFFFFFFE);  // no mini FAT
    put32(0x44, 0xFFFFFFFE);  // no DIFAT sectors
    for (std::size_t i = 0; i < 109; ++i) put32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    const std::size_t fat = 512, dir = 1024;
    for (std::size_t i = 0; i < 128; ++i) put32(fat + 4 * i, 0xFFFFFFFF);
    put32(fat, 0xFFFFFFFD);  // sector 0 is the FAT
    auto chain = [&](std::size_t first, std::size_t count) {
        for (std::size_t s = first; s < first + count; ++s)
            put32(fat + 4 * s, s + 1 == first + count ? 0xFFFFFFFE : static_cast<std::uint32_t>(s + 1));
    };
    chain(1, dir_sectors);
    for (std::size_t e = 0; e < 4 * dir_sectors; ++e) {
        put32(dir + 128 * e + 0x44, kNoEntry);
        put32(dir + 128 * e + 0x48, kNoEntry);
        put32(dir + 128 * e + 0x4C, kNoEntry);
    }
    auto entry = [&](std::size_t at, std::string_view n, char type) {
        for (std::size_t i = 0; i < n.size(); ++i) put16(at + 2 * i, static_cast<unsigned char>(n[i]));
        put16(at + 0x40, static_cast<std::uint16_t>((n.size() + 1) * 2));
        f[at + 0x42] = type;
    };
    entry(dir, "Root Entry", 5);
    put32(dir + 0x4C, root_child);
    put32(dir + 0x74, 0xFFFFFFFE);
    std::string streams;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const std::size_t at = dir + 128 * (i + 1);
        entry(at, e.name, e.type);
        put32(at + 0x44, e.left);
        put32(at + 0x48, e.right);
        put32(at + 0x4C, e.child);
        if (e.type != 2) continue;
        const std::size_t sectors = (e.stream.size() + 511) / 512;
        chain(starts[i], sectors);
        put32(at + 0x74, static_cast<std::uint32_t>(starts[i]));
        put32(at + 0x78, static_cast<std::uint32_t>(e.stream.size()));
        streams += e.stream;
        streams.resize(streams.size() + sectors * 512 - e.stream.size(), '\0');
    }
    return f + streams;
}

/// A compound file whose one stream is `stream` under `name`; the stream
/// starts at byte 1,536, after the header, the FAT and the directory sector.
inline std::string compound_file(std::string_view name, std::string stream) {
    return compound_file_of(1, {{std::string(name), std::move(stream)}});
}

/// An Excel 97 (BIFF8) workbook file of the given globals and sheets.
inline std::string crafted_xls(const std::string& globals, const std::vector<CraftedXlsSheet>& sheets) {
    return compound_file("Workbook", workbook_stream(globals, sheets, 8));
}

}  // namespace brelvo::testing
