#pragma once
// The OLE2 compound file, the container of .xls workbooks and of
// password-protected Office Open XML workbooks: a small file system of
// fixed-size sectors, chained through an allocation table, with a directory
// of named streams and a mini stream for the small ones.
//
// The whole file is held in memory (an .xls is read in full anyway), taken
// in one read into one block, which keeps every bound check plain; its
// streams are read where they lie in that block, through their sector
// chains (chained_stream.hpp), never copied out. Every chain is followed at
// most once per sector and every size is checked against the file, so a
// damaged or crafted file can neither loop nor make the reader allocate
// beyond it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/compound/chained_stream.hpp"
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

    /// The stream of the directory entry `entry`, as the runs of this file's
    /// bytes it goes through (valid while this file lives); false when its
    /// chain is broken or it claims more bytes than the file has.
    bool stream(const unsigned char* entry, ChainedStream& out) const;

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
    /// The file's bytes in one block (large_block.hpp: few page faults for
    /// a large file), padded with zeros to whole sectors of either size.
    class FileBytes {
    public:
        FileBytes() = default;
        explicit FileBytes(std::size_t padded);
        FileBytes(FileBytes&& other) noexcept;
        FileBytes& operator=(FileBytes&& other) noexcept;
        ~FileBytes();
        unsigned char* data() { return data_; }
        const unsigned char* data() const { return data_; }
        std::size_t size() const { return size_; }

    private:
        unsigned char* data_ = nullptr;
        std::size_t size_ = 0;
    };

    CompoundLoad load_tables(const std::string& path);
    const unsigned char* header() const { return bytes_.data(); }
    bool load_fat();
    bool load_mini_fat();
    bool chain_from_file(std::uint32_t start, std::uint64_t size, ChainedStream& out, bool until_end = false) const;
    bool chain_from_mini_stream(std::uint32_t start, std::uint64_t size, ChainedStream& out) const;

    FileBytes bytes_;
    std::size_t file_size_ = 0;  // the file's own size
    CompoundLoad loaded_ = CompoundLoad::NotCompound;
    std::size_t sector_size_ = 512;
    std::uint64_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    ChainedStream mini_stream_;
};

}  // namespace brelvo
