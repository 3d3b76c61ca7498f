#include "workbook/package/zip_package.hpp"

#include <zip.h>

#include <algorithm>
#include <utility>

#include "workbook/failure.hpp"
#include "workbook/package/package_messages.hpp"
#include "workbook/package/raw_inflater.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {
namespace {

[[noreturn]] void throw_part_unreadable(const std::string& name) {
    throw WorkbookError(part_unreadable_message(name));
}

}  // namespace

// Compressed bytes are read from the package in pieces of this size.
constexpr std::size_t kCompressedChunk = 256 * 1024;

PartStream::PartStream(zip_file* file, std::string name, const PartRecord& record, bool raw_deflate)
    : file_(file),
      name_(std::move(name)),
      record_(record),
      size_hint_(std::min(record.limit, record.size.value_or(0))),
      inflater_(raw_deflate ? std::make_unique<RawInflater>() : nullptr) {
    if (inflater_) compressed_.resize(kCompressedChunk);
}

PartStream::~PartStream() { zip_fclose(file_); }

std::size_t PartStream::read(char* dst, std::size_t n) {
    if (failure_) throw WorkbookError(*failure_);
    try {
        return read_unchecked(dst, n);
    } catch (const WorkbookError& e) {
        failure_ = e.what();
        throw;
    }
}

std::size_t PartStream::read_unchecked(char* dst, std::size_t n) {
    // Never more than one byte past the bound: the expansion is then refused
    // at the same point of the part however large the caller's reads are,
    // and damage further on never competes with it.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, record_.limit - produced_ + 1));
    std::size_t got = 0;
    if (inflater_) {
        got = inflate_into(dst, n);
    } else {
        const zip_int64_t read = zip_fread(file_, dst, n);
        if (read < 0) throw_part_unreadable(name_);
        got = static_cast<std::size_t>(read);
    }
    produced_ += got;
    if (produced_ > record_.limit) {
        throw WorkbookError(part_expansion_message(name_));
    }
    return got;
}

void PartStream::read_to_end() {
    std::vector<char> rest(64 * 1024);
    while (read(rest.data(), rest.size()) > 0) {
    }
}

std::size_t PartStream::inflate_into(char* dst, std::size_t n) {
    try {
        while (n > 0 && !inflater_->finished()) {
            if (inflater_->needs_input()) {
                const zip_int64_t got = zip_fread(file_, compressed_.data(), compressed_.size());
                // The entry's compressed bytes ending before the deflate
                // stream does is a truncated part.
                if (got <= 0) throw_part_unreadable(name_);
                inflater_->feed(compressed_.data(), static_cast<std::size_t>(got));
            }
            const std::size_t out = inflater_->inflate(dst, n);
            if (inflater_->finished()) check_complete_part();
            if (out > 0) return out;
            if (!inflater_->needs_input() && !inflater_->finished()) throw_part_unreadable(name_);  // no progress
        }
    } catch (const DeflateDataError&) {
        throw_part_unreadable(name_);
    }
    return 0;
}

// libzip checks the same two things when it inflates a part itself.
void PartStream::check_complete_part() const {
    if (record_.size && inflater_->total_out() != *record_.size) throw_part_unreadable(name_);
    if (record_.crc && inflater_->crc32() != *record_.crc) throw_part_unreadable(name_);
}

void read_part(const ZipPackage& package, const std::string& name, const std::function<void(PartStream&)>& parse) {
    const auto stream = package.open(name);
    try {
        parse(*stream);
    } catch (const WorkbookError&) {
        stream->read_to_end();  // throws the part's own damage, if any
        throw;
    }
    stream->read_to_end();
}

ZipPackage ZipPackage::open_file(const std::string& path) {
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_NOENT) {
            throw WorkbookError(file_unreadable_message(path));
        }
        throw WorkbookError(damaged_package_message());
    }
    return ZipPackage(archive);
}

ZipPackage ZipPackage::open_memory(const void* data, std::size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        throw WorkbookError(damaged_package_message());
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(source);
        throw WorkbookError(damaged_package_message());
    }
    return ZipPackage(archive);
}

ZipPackage::ZipPackage(zip* archive) : archive_(archive) {
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name != nullptr) index_.emplace(key_of(name), static_cast<std::uint64_t>(i));
    }
}

std::string ZipPackage::key_of(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/' && key.empty()) continue;
        key.push_back(c);
    }
    return key;
}

ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)), index_(std::move(other.index_)) {}
ZipPackage& ZipPackage::operator=(ZipPackage&& other) noexcept {
    std::swap(archive_, other.archive_);
    std::swap(index_, other.index_);
    return *this;
}
ZipPackage::~ZipPackage() {
    if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipPackage::has(const std::string& name) const { return index_.count(key_of(name)) != 0; }

std::unique_ptr<PartStream> ZipPackage::open(const std::string& name) const {
    const auto found = index_.find(key_of(name));
    if (found == index_.end()) throw WorkbookError(missing_part_message(name));
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_uint64_t index = found->second;
    if (zip_stat_index(archive_, index, 0, &st) != 0) throw_part_unreadable(name);
    std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    PartRecord record;
    // A stored (uncompressed) part cannot grow; a deflated one gets a bound
    // far above what real XML reaches (well under 100 to 1).
    record.limit = std::min(std::max<std::uint64_t>(kMinLimit, compressed * kMaxRatio), kMaxPartBytes);
    if (st.valid & ZIP_STAT_SIZE) record.size = st.size;
    if (st.valid & ZIP_STAT_CRC) record.crc = st.crc;
    // Deflated parts, nearly all of them, are inflated here rather than by
    // libzip (through zlib), which is several times slower. Anything else
    // (stored, another method, encrypted) is left to libzip.
    const bool raw_deflate = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                             (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE &&
                             compressed > 0;
    zip_file* file = zip_fopen_index(archive_, index, raw_deflate ? ZIP_FL_COMPRESSED : 0);
    if (file == nullptr) throw_part_unreadable(name);
    return std::make_unique<PartStream>(file, name, record, raw_deflate);
}

}  // namespace brelvo
