#pragma once
// The OLE2 compound file, the container of .xls workbooks and of
// password-protected Office Open XML workbooks: a small file system of
// fixed-size sectors, chained through an allocation table, with a directory
// of named streams and a mini stream for the small ones.
//
// The whole file is held in memory (an .xls is read in full anyway), which
// keeps every bound check plain. Every chain is followed at most once per
// sector and every size is checked against the file, so a damaged or
// crafted file can neither loop nor make the reader allocate beyond it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/compound/compound_file_format.hpp"

namespace brelvo {

/// How far a file could be read as a compound file.
enum class CompoundLoad {
    NotCompound,        ///< unreadable, too short, or no compound-file header
    NoAllocationTable,  ///< the header is sound, the allocation table is not
    NoMiniStream,       ///< the allocation table is sound, the mini stream is not
    Whole,              ///< every table is sound
};

class CompoundFile {
public:
    /// Reads the file at `path` and as much of its tables as is sound.
    CompoundLoad load(const std::string& path);
    /// What the last load gave.
    CompoundLoad loaded() const { return loaded_; }

    /// Whether the directory has a stream named `name` (ASCII, compared
    /// without regard to case). False when even the directory cannot be
    /// followed.
    bool has_stream(std::string_view name) const;

    /// The stream of the directory entry `entry` into `out`; false when its
    /// chain is broken or it claims more bytes than the file has.
    bool stream(const unsigned char* entry, std::vector<unsigned char>& out) const;

    /// Calls `visit(entry)` for every 128-byte directory entry, in directory
    /// order, until it returns true; gives whether one did.
    template <class Visit>
    bool find_entry(Visit visit) const {
        std::uint32_t dir = directory_start();
        for (std::uint64_t steps = 0; dir != ole2::kEndOfChain && steps <= sectors_; ++steps) {
            const unsigned char* s = sector(dir);
            if (!s) return false;
            for (std::size_t off = 0; off + 128 <= sector_size_; off += 128)
                if (visit(s + off)) return true;
            if (dir >= fat_.size()) return false;
            dir = fat_[dir];
        }
        return false;
    }

    /// The directory entries of the root storage's children: the streams and
    /// storages at the top of the file, not those inside an embedded
    /// object's storage. Each entry at most once, however its tree is linked.
    std::vector<const unsigned char*> root_children() const;

    /// The bytes of sector `s`, or null when the file has no such sector.
    const unsigned char* sector(std::uint32_t s) const {
        return s < sectors_ ? bytes_.data() + (static_cast<std::size_t>(s) + 1) * sector_size_ : nullptr;
    }
    /// The first sector of the directory, as the header gives it.
    std::uint32_t directory_start() const { return ole2::u32(header() + 0x30); }
    std::size_t sector_size() const { return sector_size_; }

private:
    CompoundLoad load_tables(const std::string& path);
    const unsigned char* header() const { return bytes_.data(); }
    bool load_fat();
    bool load_mini_fat();
    bool chain_from_file(std::uint32_t start, std::uint64_t size, std::vector<unsigned char>& out,
                         bool until_end = false) const;
    static bool chain(const std::vector<unsigned char>& data, const std::vector<std::uint32_t>& table,
                      std::size_t unit, std::uint32_t start, std::uint64_t size, std::vector<unsigned char>& out);

    std::vector<unsigned char> bytes_;  // the file, padded to whole sectors
    std::size_t file_size_ = 0;         // the file's own size
    CompoundLoad loaded_ = CompoundLoad::NotCompound;
    std::size_t sector_size_ = 512;
    std::uint64_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::vector<unsigned char> mini_stream_;
};

}  // namespace brelvo
