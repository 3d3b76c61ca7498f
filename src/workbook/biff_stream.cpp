#include "workbook/biff_stream.hpp"

#include <cctype>
#include <cstring>
#include <fstream>
#include <string_view>

namespace brelvo {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;

std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool name_is(const unsigned char* entry, std::string_view name) {
    const std::uint16_t bytes = u16(entry + 0x40);
    if (bytes != (name.size() + 1) * 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint16_t ch = u16(entry + 2 * i);
        if (ch > 0x7F || std::tolower(ch) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// The whole file in memory: an .xls is read in full by FreeXL anyway, and
// working on bytes keeps every bound check plain.
class CompoundFile {
public:
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return false;
        const auto size = static_cast<std::streamoff>(in.tellg());
        if (size < 512) return false;
        bytes_.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes_.data()), size);
        if (!in || std::memcmp(bytes_.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
        const std::uint16_t shift = u16(header() + 0x1E);
        if (shift != 9 && shift != 12) return false;
        sector_size_ = std::size_t{1} << shift;
        sectors_ = bytes_.size() / sector_size_ - 1;  // sector 0 follows the header sector
        return load_fat() && load_mini_fat();
    }

    // The stream of the directory entry `entry`, or false when its chain is broken.
    bool stream(const unsigned char* entry, std::vector<unsigned char>& out) const {
        const std::uint32_t start = u32(entry + 0x74);
        std::uint64_t size = u32(entry + 0x78);
        if (sector_size_ == 4096) size |= static_cast<std::uint64_t>(u32(entry + 0x7C)) << 32;
        if (size > bytes_.size()) return false;
        const bool mini = size < u32(header() + 0x38) && entry[0x42] == 2;
        return mini ? chain(mini_stream_, mini_fat_, 64, start, size, out)
                    : chain_from_file(start, size, out);
    }

    // Calls `visit(entry)` for every directory entry until it returns true.
    template <class Visit>
    bool find_entry(Visit visit) const {
        std::uint32_t dir = u32(header() + 0x30);
        for (std::uint64_t steps = 0; dir != kEndOfChain && steps <= sectors_; ++steps) {
            const unsigned char* s = sector(dir);
            if (!s) return false;
            for (std::size_t off = 0; off + 128 <= sector_size_; off += 128)
                if (visit(s + off)) return true;
            if (dir >= fat_.size()) return false;
            dir = fat_[dir];
        }
        return false;
    }

private:
    const unsigned char* header() const { return bytes_.data(); }
    const unsigned char* sector(std::uint32_t s) const {
        return s < sectors_ ? bytes_.data() + (static_cast<std::size_t>(s) + 1) * sector_size_ : nullptr;
    }

    bool load_fat() {
        std::vector<std::uint32_t> fat_sectors;
        for (std::size_t i = 0; i < 109; ++i) {
            const std::uint32_t s = u32(header() + 0x4C + 4 * i);
            if (s <= kMaxRegularSector) fat_sectors.push_back(s);
        }
        std::uint32_t difat = u32(header() + 0x44);
        const std::size_t per = sector_size_ / 4 - 1;
        for (std::uint64_t steps = 0; difat <= kMaxRegularSector; ++steps) {
            const unsigned char* s = sector(difat);
            if (!s || steps > sectors_) return false;
            for (std::size_t i = 0; i < per; ++i)
                if (const std::uint32_t f = u32(s + 4 * i); f <= kMaxRegularSector) fat_sectors.push_back(f);
            difat = u32(s + 4 * per);
        }
        if (fat_sectors.size() > sectors_) return false;
        fat_.reserve(fat_sectors.size() * (sector_size_ / 4));
        for (std::uint32_t f : fat_sectors) {
            const unsigned char* s = sector(f);
            if (!s) return false;
            for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32(s + 4 * i));
        }
        return true;
    }

    bool load_mini_fat() {
        // The mini FAT, and the mini stream it describes (the root entry's stream).
        std::vector<unsigned char> raw;
        const std::uint32_t start = u32(header() + 0x3C);
        if (start <= kMaxRegularSector) {
            if (!chain_from_file(start, bytes_.size(), raw, /*until_end=*/true)) return false;
            for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) mini_fat_.push_back(u32(raw.data() + i));
        }
        const unsigned char* root = nullptr;
        find_entry([&](const unsigned char* e) {
            if (e[0x42] != 5) return false;
            root = e;
            return true;
        });
        if (root && u32(root + 0x74) <= kMaxRegularSector) {
            std::uint64_t size = u32(root + 0x78);
            if (size > bytes_.size()) return false;
            if (!chain_from_file(u32(root + 0x74), size, mini_stream_)) return false;
        }
        return true;
    }

    // Follows a chain of file sectors; `until_end` reads the whole chain
    // whatever `size` says (for the mini FAT, whose size is a sector count).
    bool chain_from_file(std::uint32_t start, std::uint64_t size, std::vector<unsigned char>& out,
                         bool until_end = false) const {
        out.clear();
        std::uint32_t s = start;
        for (std::uint64_t steps = 0; s != kEndOfChain && (until_end || out.size() < size); ++steps) {
            const unsigned char* p = sector(s);
            if (!p || steps > sectors_ || s >= fat_.size()) return false;
            out.insert(out.end(), p, p + sector_size_);
            s = fat_[s];
        }
        if (!until_end) {
            if (out.size() < size) return false;
            out.resize(static_cast<std::size_t>(size));
        }
        return true;
    }

    static bool chain(const std::vector<unsigned char>& data, const std::vector<std::uint32_t>& table,
                      std::size_t unit, std::uint32_t start, std::uint64_t size, std::vector<unsigned char>& out) {
        out.clear();
        std::uint32_t s = start;
        for (std::uint64_t steps = 0; s != kEndOfChain && out.size() < size; ++steps) {
            const std::size_t at = static_cast<std::size_t>(s) * unit;
            if (steps > table.size() || s >= table.size() || at + unit > data.size()) return false;
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + unit));
            s = table[s];
        }
        if (out.size() < size) return false;
        out.resize(static_cast<std::size_t>(size));
        return true;
    }

    std::vector<unsigned char> bytes_;
    std::size_t sector_size_ = 512;
    std::uint64_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::vector<unsigned char> mini_stream_;
};

}  // namespace

std::optional<std::vector<unsigned char>> read_biff_stream(const std::string& path) {
    CompoundFile file;
    if (!file.load(path)) return std::nullopt;
    for (const char* name : {"Workbook", "Book"}) {
        std::vector<unsigned char> out;
        bool ok = false;
        const bool found = file.find_entry([&](const unsigned char* e) {
            if (e[0x42] != 2 || !name_is(e, name)) return false;
            ok = file.stream(e, out);
            return true;
        });
        if (found) {
            if (!ok) return std::nullopt;
            return out;
        }
    }
    return std::nullopt;
}

BiffFacts scan_biff_stream(const std::vector<unsigned char>& stream) {
    constexpr std::uint16_t kFilePass = 0x002F, kDimensions = 0x0200, kDimensionsBiff2 = 0x0000, kSst = 0x00FC;
    BiffFacts facts;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t id = u16(&stream[at]);
        const std::uint16_t len = u16(&stream[at + 2]);
        const unsigned char* p = &stream[at + 4];
        if (at + 4 + len > stream.size()) break;
        if (id == kFilePass) facts.encrypted = true;
        if ((id == kDimensions || id == kDimensionsBiff2) && len >= 8) {
            // BIFF8 counts rows in 32 bits (14 bytes in all); earlier versions in 16.
            const std::uint64_t rows = len >= 14 ? u32(p + 4) : u16(p + 2);
            const std::uint64_t columns = len >= 14 ? u16(p + 10) : u16(p + 6);
            const std::uint64_t cells = rows * columns;
            facts.declared_cells += cells;
            if (cells > facts.largest_sheet) facts.largest_sheet = cells;
        }
        if (id == kSst && len >= 8) facts.shared_strings = u32(p + 4);
        at += 4 + std::size_t{len};
    }
    return facts;
}

}  // namespace brelvo
