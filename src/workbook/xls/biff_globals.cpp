#include "workbook/xls/biff_globals.hpp"

#include <algorithm>
#include <cstring>
#include <map>

#include "workbook/cells/style_formats.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xls/xls_messages.hpp"

namespace brelvo::biff {
namespace {

[[noreturn]] void damaged() { throw WorkbookError(kDamagedXlsMessage); }

// The version the first BOF record declares; refuses what is not BIFF5 or 8.
int biff_version(const Record& bof) {
    switch (bof.id) {
        case kBofBiff2: throw WorkbookError(old_xls_version_message(2, "2.1"));
        case kBofBiff3: throw WorkbookError(old_xls_version_message(3, "3.0"));
        case kBofBiff4: throw WorkbookError(old_xls_version_message(4, "4.0"));
        case kBof: break;
        default: damaged();
    }
    if (bof.len < 4 || u16(bof.data + 2) != kGlobalsSubstream) damaged();
    // Excel 97 and later write 0x0600; Excel 5 and 95 write 0x0500.
    return u16(bof.data) >= 0x0600 ? 8 : 5;
}

enum class CutShort { Damaged, KeepWhatIsThere };

// A string of the globals, Unicode in BIFF8 and a byte string in BIFF5.
std::string globals_string(const Globals& g, const ChainedStream& stream, const Record& r,
                           std::size_t offset, int count_bytes_biff8, int count_bytes_biff5,
                           CutShort cut_short = CutShort::Damaged) {
    ContinuedReader in(stream, r, offset);
    std::string out;
    const bool ok = g.biff == 8 ? read_unicode_string(in, count_bytes_biff8, out)
                                : read_byte_string(in, count_bytes_biff5, *g.code_page, out);
    if (!ok && cut_short == CutShort::Damaged) damaged();
    return out;
}

bool is_bof_at(const ChainedStream& stream, std::uint32_t offset) {
    if (offset >= stream.size() || stream.size() - offset < 4) return false;
    unsigned char id[2];
    stream.copy(offset, 2, id);
    return u16(id) == kBof;
}

// The offsets of the substreams that follow the globals (from `from`), in
// stream order; those nested in a sheet (its embedded charts) left out.
std::vector<std::uint32_t> substream_offsets(const ChainedStream& stream, std::size_t from) {
    std::vector<std::uint32_t> offsets;
    RecordReader records(stream, from);
    Record r;
    std::size_t depth = 0;
    for (std::size_t at = from; records.next(r); at = r.end) {
        if (r.id == kBof && depth++ == 0) offsets.push_back(static_cast<std::uint32_t>(at));
        else if (r.id == kEof && depth > 0) --depth;
    }
    return offsets;
}

// A BOUNDSHEET whose offset misses its sheet's BOF (some writers count
// from the wrong place) names the substream at its own position among the
// sheets: the sheets follow the globals in the order BOUNDSHEET lists them.
void mend_sheet_offsets(const ChainedStream& stream, std::size_t globals_end,
                        std::vector<SheetEntry>& sheets, const std::vector<std::size_t>& positions) {
    std::vector<std::uint32_t> offsets;
    bool scanned = false;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (is_bof_at(stream, sheets[i].offset)) continue;
        if (!scanned) offsets = substream_offsets(stream, globals_end), scanned = true;
        if (positions[i] >= offsets.size()) damaged();
        sheets[i].offset = offsets[positions[i]];
    }
}

// A string of plain ASCII characters stored one byte each (flags 0: no
// 16-bit characters, runs or phonetic block), all in one record that lies
// in place: viewed where it is. False, nothing read, for any other.
bool shared_string_in_place(ContinuedReader& in, SharedStrings& out) {
    const unsigned char* head = in.ahead_in_place(3);
    if (!head || head[2] != 0) return false;
    const std::size_t count = u16(head);
    const unsigned char* chars = in.ahead_in_place(3 + count);
    if (!chars) return false;
    chars += 3;
    if (!std::all_of(chars, chars + count, [](unsigned char c) { return c < 0x80; })) return false;
    in.skip(3 + count);
    out.add_in_place(std::string_view(reinterpret_cast<const char*>(chars), count));
    return true;
}

void read_shared_strings(const ChainedStream& stream, const Record& sst, SharedStrings& out) {
    if (sst.len < 8) damaged();
    const std::uint32_t unique = u32(sst.data + 4);
    // Each string takes at least the 3 bytes of its count and flags, which
    // bounds the room a damaged count can ask for.
    out.reserve(std::min<std::uint64_t>(unique, stream.size() / 3));
    ContinuedReader in(stream, sst, 8);
    std::string text;
    for (std::uint32_t i = 0; i < unique && !in.at_end(); ++i) {
        if (shared_string_in_place(in, out)) continue;
        text.clear();
        if (!read_unicode_string(in, 2, text)) damaged();
        out.add(text);
    }
}

}  // namespace

void SharedStrings::add(std::string_view text) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    if (text.size() > free_size_) {
        const std::size_t size = std::max(kBlock, text.size());
        blocks_.push_back(std::unique_ptr<char[]>(new char[size]));  // not zeroed: every byte is written before it is read
        free_ = blocks_.back().get();
        free_size_ = size;
    }
    if (!text.empty()) std::memcpy(free_, text.data(), text.size());
    views_.emplace_back(free_, text.size());
    free_ += text.size();
    free_size_ -= text.size();
    bytes_ += text.size();
}

Globals read_globals(const ChainedStream& stream, bool with_strings) {
    Globals g;
    RecordReader records(stream, 0);
    Record r;
    if (!records.next(r)) damaged();
    g.biff = biff_version(r);
    g.code_page = std::make_unique<CodePageText>();
    StyleFormatsBuilder styles(g.formats);
    std::vector<std::size_t> sheet_positions;  // of each worksheet among all BOUNDSHEET records
    std::size_t boundsheets = 0;
    bool ended = false;
    while (!ended && records.next(r)) {
        switch (r.id) {
            case kEof: ended = true; break;
            case kFilePass: throw WorkbookError(password_protected_message());
            case kCodePage:
                if (r.len >= 2 && g.biff == 5) g.code_page = std::make_unique<CodePageText>(u16(r.data));
                break;
            case kDateMode: g.date1904 = r.len >= 2 && u16(r.data) == 1; break;
            case kBoundSheet: {
                if (r.len < 6) damaged();
                const std::uint32_t offset = u32(r.data);
                const std::uint8_t type = r.data[5];
                std::string name = globals_string(g, stream, r, 6, 1, 1);
                if (type != kWorksheetType) {
                    boundsheets += type != kModuleType;  // a module has no substream
                    break;
                }
                g.worksheets.push_back({std::move(name), offset});
                sheet_positions.push_back(boundsheets++);
                break;
            }
            case kFormat:
                if (r.len < 3) damaged();
                // A code cut short by its record's end (a writer that counts
                // one character too many) keeps what it has.
                styles.define(u16(r.data), globals_string(g, stream, r, 2, 2, 1, CutShort::KeepWhatIsThere));
                break;
            case kXf:
                if (r.len < 4) damaged();
                styles.add_style(u16(r.data + 2));
                break;
            case kSst:
                if (with_strings && g.biff == 8) read_shared_strings(stream, r, g.shared);
                break;
            default: break;
        }
    }
    if (records.truncated()) damaged();
    mend_sheet_offsets(stream, records.position(), g.worksheets, sheet_positions);
    g.xf_formats = styles.finish();
    return g;
}

}  // namespace brelvo::biff
