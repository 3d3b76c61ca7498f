#include "workbook/compound/compound_file.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>

#include "workbook/platform/native_path.hpp"
#include "workbook/table/large_block.hpp"

namespace brelvo {

using ole2::kEndOfChain;
using ole2::kMaxRegularSector;
using ole2::u16;
using ole2::u32;

namespace {

// Both sector sizes divide this, so a file padded to it is padded to whole
// sectors whichever its header declares.
constexpr std::size_t kLargestSector = 4096;

}  // namespace

CompoundFile::FileBytes::FileBytes(std::size_t padded)
    : data_(static_cast<unsigned char*>(allocate_large_block(padded))), size_(padded) {}

CompoundFile::FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

CompoundFile::FileBytes& CompoundFile::FileBytes::operator=(FileBytes&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

CompoundFile::FileBytes::~FileBytes() {
    if (data_) release_large_block(data_, size_);
}

CompoundLoad CompoundFile::load(const std::string& path) {
    loaded_ = load_tables(path);
    return loaded_;
}

CompoundLoad CompoundFile::load_tables(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary | std::ios::ate);
    if (!in) return CompoundLoad::NotCompound;
    const auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 512) return CompoundLoad::NotCompound;
    file_size_ = static_cast<std::size_t>(size);
    const std::size_t padded = (file_size_ + kLargestSector - 1) / kLargestSector * kLargestSector;
    if (padded < file_size_) return CompoundLoad::NotCompound;
    bytes_ = FileBytes(padded);
    // Some writers end the file with the last byte of the last stream rather
    // than with a whole sector: that sector counts, its missing bytes
    // zeros, and a chain may use it only for bytes the file has.
    std::memset(bytes_.data() + file_size_, 0, padded - file_size_);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes_.data()), size);
    if (!in || !ole2::has_signature(bytes_.data(), file_size_)) return CompoundLoad::NotCompound;
    const std::uint16_t shift = u16(header() + 0x1E);
    if (shift != 9 && shift != 12) return CompoundLoad::NotCompound;
    sector_size_ = std::size_t{1} << shift;
    sectors_ = (file_size_ + sector_size_ - 1) / sector_size_ - 1;  // sector 0 follows the header sector
    if (!load_fat()) return CompoundLoad::NoAllocationTable;
    return load_mini_fat() ? CompoundLoad::Whole : CompoundLoad::NoMiniStream;
}

bool CompoundFile::stream(const unsigned char* entry, ChainedStream& out) const {
    const std::uint32_t start = u32(entry + 0x74);
    std::uint64_t size = u32(entry + 0x78);
    if (sector_size_ == 4096) size |= static_cast<std::uint64_t>(u32(entry + 0x7C)) << 32;
    if (size > bytes_.size()) return false;
    const bool mini = size < u32(header() + 0x38) && entry[0x42] == 2;
    return mini ? chain_from_mini_stream(start, size, out) : chain_from_file(start, size, out);
}

// The sectors that hold the allocation table: 109 in the header, the rest in
// a chain of DIFAT sectors.
bool CompoundFile::load_fat() {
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

// The mini FAT, and the mini stream it describes (the root entry's stream).
bool CompoundFile::load_mini_fat() {
    const std::uint32_t start = u32(header() + 0x3C);
    if (start <= kMaxRegularSector) {
        ChainedStream raw;
        if (!chain_from_file(start, bytes_.size(), raw, /*until_end=*/true)) return false;
        mini_fat_.reserve(static_cast<std::size_t>(raw.size() / 4));
        // Its runs are whole sectors, so no entry is split between two.
        for (const ChainedStream::Run& run : raw.runs())
            for (std::size_t i = 0; i + 4 <= run.size; i += 4) mini_fat_.push_back(u32(run.data + i));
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

// Follows a chain of file sectors; `until_end` reads the whole chain whatever
// `size` says (for the mini FAT, whose size is a sector count).
bool CompoundFile::chain_from_file(std::uint32_t start, std::uint64_t size, ChainedStream& out, bool until_end) const {
    out = ChainedStream();
    std::uint32_t s = start;
    for (std::uint64_t steps = 0; s != kEndOfChain && (until_end || out.size() < size); ++steps) {
        const unsigned char* p = sector(s);
        if (!p || steps > sectors_ || s >= fat_.size()) return false;
        // A sector cut short by the end of the file: only its bytes in the
        // file may belong to the stream, which must end there.
        const std::size_t in_file = std::min<std::size_t>(file_size_ - static_cast<std::size_t>(p - bytes_.data()), sector_size_);
        if (in_file < sector_size_ && (until_end || out.size() + in_file < size)) return false;
        out.append(p, sector_size_);
        s = fat_[s];
    }
    if (!until_end) {
        if (out.size() < size) return false;
        out.truncate(size);
    }
    return true;
}

// Follows a chain of 64-byte units of the mini stream.
bool CompoundFile::chain_from_mini_stream(std::uint32_t start, std::uint64_t size, ChainedStream& out) const {
    constexpr std::size_t kUnit = 64;
    out = ChainedStream();
    std::uint32_t s = start;
    for (std::uint64_t steps = 0; s != kEndOfChain && out.size() < size; ++steps) {
        const std::uint64_t at = std::uint64_t{s} * kUnit;
        if (steps > mini_fat_.size() || s >= mini_fat_.size() || at + kUnit > mini_stream_.size()) return false;
        // The mini stream's runs are whole sectors (cut at its end), so a
        // unit lies in one of them.
        const ChainedStream::Run& run = mini_stream_.runs()[mini_stream_.run_of(at)];
        const auto off = static_cast<std::size_t>(at - run.at);
        if (run.size - off < kUnit) return false;
        out.append(run.data + off, kUnit);
        s = mini_fat_[s];
    }
    if (out.size() < size) return false;
    out.truncate(size);
    return true;
}

std::vector<const unsigned char*> CompoundFile::root_children() const {
    std::vector<const unsigned char*> entries;  // the directory, in entry order
    find_entry([&](const unsigned char* e) {
        entries.push_back(e);
        return false;
    });
    std::vector<const unsigned char*> children;
    if (entries.empty() || entries[0][0x42] != 5) return children;
    // The children form a tree through their left and right siblings; a
    // damaged file may link it into a loop, so each entry is taken once.
    std::vector<bool> seen(entries.size(), false);
    std::vector<std::uint32_t> pending{u32(entries[0] + 0x4C)};
    seen[0] = true;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id >= entries.size() || seen[id]) continue;
        seen[id] = true;
        const unsigned char* e = entries[id];
        children.push_back(e);
        pending.push_back(u32(e + 0x48));
        pending.push_back(u32(e + 0x44));
    }
    return children;
}

bool CompoundFile::has_stream(std::string_view name) const {
    // Only the directory is needed: a broken mini stream does not hide a name.
    if (loaded_ == CompoundLoad::NotCompound || loaded_ == CompoundLoad::NoAllocationTable) return false;
    return find_entry([&](const unsigned char* e) { return e[0x42] == 2 && ole2::entry_name_is(e, name); });
}

}  // namespace brelvo
