/*
 * Measures the cost floor of reading workbook parts. libzip opens each package, and
 * `parts_a_read_needs` picks the entries a first-sheet read inflates. `load_deflated` copies their
 * stored bytes into memory so that `isal_inflate_check` can time inflating alone, checked against
 * the directory's size and CRC-32. `zlib_inflate_and_scan` instead lets libzip inflate while
 * reading, and `read_and_scan` covers files with nothing to inflate. The ISA-L and plain-read
 * paths each keep one static 1 MiB buffer that is reused by every call.
 */
#include "floor.hpp"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace brelvo::bench {

namespace {

// zip_discard closes the archive without writing anything back, which suits a package opened
// read-only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// 1 MiB is the size of every inflate and read buffer here.
constexpr std::size_t kPiece = std::size_t{1} << 20;

Zip open_zip(const std::string& path) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    // On failure libzip gives only a numeric code, which is turned into text so the error names
    // the file and the cause.
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string msg = path + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error(msg);
    }
    return Zip(z);
}

bool ends_with(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The '<' bytes of `n` bytes at `p`: the one look at every byte a parser
// cannot do without.
std::uint64_t count_tags(const char* p, std::size_t n) {
    std::uint64_t tags = 0;
    const char* end = p + n;
    // memchr jumps straight to the next '<'. Stepping p past it keeps the same byte from being
    // found again, so "<a><b>" counts 2.
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++tags;
        ++p;
    }
    return tags;
}

}  // namespace

std::string first_worksheet_entry(const std::string& path) {
    Zip z = open_zip(path);
    // Looks up the usual name first, so most packages skip the scan of the whole directory.
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.bin"})
        if (zip_name_locate(z.get(), name, 0) >= 0) return name;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::string name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        // Offset 14 is the length of "xl/worksheets/". Any later '/' marks an entry in a
        // subfolder, which is rejected.
        if (name.rfind("xl/worksheets/", 0) == 0 && (ends_with(name, ".xml") || ends_with(name, ".bin")) &&
            name.find('/', 14) == std::string::npos) {
            return name;
        }
    }
    throw std::runtime_error(path + ": no worksheet part");
}

bool has_entry(const std::string& path, const std::string& entry) {
    Zip z = open_zip(path);
    return zip_name_locate(z.get(), entry.c_str(), 0) >= 0;
}

std::vector<std::string> parts_a_read_needs(const std::string& path) {
    // content.xml with neither workbook part is taken as an .ods package. Each has_entry call
    // opens the zip again.
    if (has_entry(path, "content.xml") && !has_entry(path, "xl/workbook.xml") && !has_entry(path, "xl/workbook.bin"))
        return {"content.xml"};
    std::vector<std::string> parts{first_worksheet_entry(path)};
    // A binary worksheet pairs with the binary shared-string part, an XML one with the XML part.
    const char* strings = ends_with(parts.front(), ".bin") ? "xl/sharedStrings.bin" : "xl/sharedStrings.xml";
    // Shared strings are added only when the package has them, since a workbook without texts may
    // lack the part.
    if (has_entry(path, strings)) parts.emplace_back(strings);
    return parts;
}

std::vector<DeflatedPart> load_deflated(const std::string& path, const std::vector<std::string>& entries) {
    Zip z = open_zip(path);
    std::vector<DeflatedPart> parts;
    for (const std::string& entry : entries) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(z.get(), entry.c_str(), 0, &st) != 0) throw std::runtime_error(path + ": no part " + entry);
        // The check after inflating needs the method, CRC and both sizes from the directory, so a
        // part missing any of them is refused here.
        if (!(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method != ZIP_CM_DEFLATE || !(st.valid & ZIP_STAT_CRC) ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw std::runtime_error(path + ": " + entry + " is not a deflated part");
        // ZIP_FL_COMPRESSED hands back the stored deflate bytes without inflating them.
        ZipFile f(zip_fopen(z.get(), entry.c_str(), ZIP_FL_COMPRESSED));
        if (!f) throw std::runtime_error(path + ": cannot open " + entry + ": " + zip_strerror(z.get()));
        DeflatedPart part{entry, std::vector<unsigned char>(st.comp_size), st.size, st.crc};
        if (zip_fread(f.get(), part.deflated.data(), st.comp_size) != static_cast<zip_int64_t>(st.comp_size))
            throw std::runtime_error(path + ": cannot read " + entry);
        parts.push_back(std::move(part));
    }
    return parts;
}

FloorScan isal_inflate_check(const std::vector<DeflatedPart>& parts, bool scan) {
    static std::vector<char> out(kPiece);  // one buffer for every run: no fresh pages in the figure
    FloorScan total;
    for (const DeflatedPart& part : parts) {
        inflate_state is;
        isal_inflate_init(&is);
        is.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate, the ZIP checksum kept
        is.next_in = const_cast<unsigned char*>(part.deflated.data());
        is.avail_in = static_cast<std::uint32_t>(part.deflated.size());
        std::uint64_t produced = 0;
        // Each pass points the output back at the start of the same buffer. Inflated bytes are
        // only counted and scanned, never kept.
        while (is.block_state != ISAL_BLOCK_FINISH) {
            is.next_out = reinterpret_cast<std::uint8_t*>(out.data());
            is.avail_out = static_cast<std::uint32_t>(out.size());
            if (isal_inflate(&is) < 0) throw std::runtime_error(part.name + ": invalid deflate data");
            const std::size_t got = out.size() - is.avail_out;
            // No output with all input used and no final block means the stream ended early.
            // Without this check the loop would never end.
            if (got == 0 && is.avail_in == 0 && is.block_state != ISAL_BLOCK_FINISH)
                throw std::runtime_error(part.name + ": deflate data cut short");
            produced += got;
            if (scan) total.tags += count_tags(out.data(), got);
        }
        // Comparing size and CRC proves the whole part came out exactly as the directory records
        // it.
        if (produced != part.size || is.crc != part.crc)
            throw std::runtime_error(part.name + ": size or CRC-32 differ from the package directory");
        total.xml_bytes += produced;
    }
    return total;
}

FloorScan zlib_inflate_and_scan(const std::string& path, const std::string& entry) {
    Zip z = open_zip(path);
    ZipFile f(zip_fopen(z.get(), entry.c_str(), 0));
    if (!f) throw std::runtime_error(path + ": cannot open " + entry + ": " + zip_strerror(z.get()));
    std::vector<char> buf(kPiece);
    FloorScan scan;
    for (;;) {
        const zip_int64_t got = zip_fread(f.get(), buf.data(), buf.size());
        if (got < 0) throw std::runtime_error(path + ": " + zip_file_strerror(f.get()));
        // A read of 0 bytes is the end of the entry.
        if (got == 0) break;
        scan.xml_bytes += static_cast<std::uint64_t>(got);
        scan.tags += count_tags(buf.data(), static_cast<std::size_t>(got));
    }
    return scan;
}

// xml_bytes gets the file's length and tags the count of `probe`, which is the line count when the
// probe is '\n'.
FloorScan read_and_scan(const std::string& path, unsigned char probe) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) throw std::runtime_error(path + ": cannot open");
    static std::vector<unsigned char> buf(kPiece);
    FloorScan scan;
    for (;;) {
        const std::size_t got = std::fread(buf.data(), 1, buf.size(), in.get());
        if (got == 0) break;
        scan.xml_bytes += got;
        std::uint64_t hits = 0;
        // Adding each comparison result touches every byte with no branch per byte.
        for (std::size_t i = 0; i < got; ++i) hits += buf[i] == probe;
        scan.tags += hits;
    }
    // fread returns 0 both at end of file and on error, so ferror tells the two apart.
    if (std::ferror(in.get())) throw std::runtime_error(path + ": read error");
    return scan;
}

}  // namespace brelvo::bench
