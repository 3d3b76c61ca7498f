#pragma once
// The zip package of an Office Open XML workbook: lookup of parts by name and
// bounded streaming decompression of one part at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_file;

namespace brelvo {

/// A source of bytes read front to back (an inflating part, a buffer).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Reads up to `n` bytes into `dst`; returns 0 only at the end.
    /// Throws WorkbookError when the bytes cannot be produced.
    virtual std::size_t read(char* dst, std::size_t n) = 0;
};

class RawInflater;

/// What the package's directory records for a part, to check the part's
/// bytes against once they are all read.
struct PartRecord {
    std::uint64_t limit = 0;  // most bytes the part may inflate to
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc;
};

/// One part being inflated. Inflation is bounded: past a sane multiple of the
/// compressed size (and past an absolute ceiling) reading stops with a clear
/// message, so a crafted package cannot make the program inflate without end.
/// A part that does not end as its directory entry says (size, CRC-32) is
/// refused as damaged. Once a read has failed, every later read fails with
/// the same message, so whoever reads on learns the same thing.
class PartStream final : public ByteSource {
public:
    /// `file` yields the part's bytes as they are stored; with `raw_deflate`
    /// they are raw deflate data, which the stream inflates itself and checks
    /// against `record`; otherwise libzip has already inflated and checked them.
    PartStream(zip_file* file, std::string name, const PartRecord& record, bool raw_deflate);
    ~PartStream() override;
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;
    std::size_t read(char* dst, std::size_t n) override;
    /// Reads and drops the rest of the part. The part's size and CRC-32 are
    /// checked only once its last byte is read, so a reader that stops
    /// before the end calls this before trusting what it has read.
    void read_to_end();
    const std::string& name() const { return name_; }
    /// The inflated size the package declares for the part, capped by the
    /// inflation bound: a hint for reserving memory, never trusted further.
    std::uint64_t size_hint() const { return size_hint_; }

private:
    std::size_t read_unchecked(char* dst, std::size_t n);
    std::size_t inflate_into(char* dst, std::size_t n);
    void check_complete_part() const;

    zip_file* file_;
    std::string name_;
    PartRecord record_;
    std::uint64_t produced_ = 0;
    std::uint64_t size_hint_;
    std::unique_ptr<RawInflater> inflater_;  // null when libzip inflates
    std::vector<char> compressed_;
    std::optional<std::string> failure_;  // the message of the first failed read
};

/// An opened package. Part names are matched without regard to case, as the
/// packaging rules ask, and entries stored with backslashes or a leading
/// slash (as some writers do) are found under their proper part names.
class ZipPackage {
public:
    /// Opens the package at `path`. Throws WorkbookError (damaged or truncated
    /// package, unreadable file).
    static ZipPackage open_file(const std::string& path);
    /// Opens a package held in memory (`data` must outlive the package).
    static ZipPackage open_memory(const void* data, std::size_t size);

    ZipPackage(ZipPackage&&) noexcept;
    ZipPackage& operator=(ZipPackage&&) noexcept;
    ~ZipPackage();

    /// Whether the package holds a part named `name` (no leading slash).
    bool has(const std::string& name) const;
    /// Opens part `name` for streaming. Throws WorkbookError when it is
    /// missing or cannot be read.
    std::unique_ptr<PartStream> open(const std::string& name) const;

    /// Most bytes one part may inflate to per compressed byte, and in all.
    static constexpr std::uint64_t kMaxRatio = 250;
    static constexpr std::uint64_t kMinLimit = std::uint64_t{16} << 20;
    static constexpr std::uint64_t kMaxPartBytes = std::uint64_t{4} << 30;

private:
    explicit ZipPackage(zip* archive);
    static std::string key_of(std::string_view name);
    zip* archive_;
    std::unordered_map<std::string, std::uint64_t> index_;  // part name key -> entry
};

/// Opens part `name` of `package`, lets `parse` read it, then reads the part
/// to its end, so that its size and CRC-32 are checked whatever the parser
/// left unread. When `parse` refuses the part (invalid XML, a limit), the
/// rest of the part is read first and damage found there (checksum, size,
/// truncation, inflation, expansion bound) is what is reported: the content
/// of a corrupt part means nothing, and a parser that reads ahead must
/// refuse a damaged part exactly as one that stops at its first bad token.
void read_part(const ZipPackage& package, const std::string& name, const std::function<void(PartStream&)>& parse);

}  // namespace brelvo
