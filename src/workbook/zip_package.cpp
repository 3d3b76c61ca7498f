#include "workbook/zip_package.hpp"

#include <zip.h>

#include <algorithm>
#include <utility>

#include "workbook/failure.hpp"

namespace brelvo {
namespace {

[[noreturn]] void throw_part_unreadable(const std::string& name) {
    throw WorkbookError("Il file è danneggiato: la parte \"" + name + "\" della cartella di lavoro non si può leggere.");
}

}  // namespace

std::string damaged_package_message() {
    return "Il file è danneggiato o incompleto: l'archivio della cartella di lavoro non si può leggere.";
}

PartStream::PartStream(zip_file* file, std::string name, std::uint64_t limit, std::uint64_t declared_size)
    : file_(file), name_(std::move(name)), limit_(limit), size_hint_(std::min(limit, declared_size)) {}

PartStream::~PartStream() { zip_fclose(file_); }

std::size_t PartStream::read(char* dst, std::size_t n) {
    const zip_int64_t got = zip_fread(file_, dst, n);
    if (got < 0) throw_part_unreadable(name_);
    produced_ += static_cast<std::uint64_t>(got);
    if (produced_ > limit_) {
        throw WorkbookError("Il file è danneggiato o non sicuro: la parte \"" + name_ +
                            "\" si espande oltre ogni misura ragionevole una volta decompressa.");
    }
    return static_cast<std::size_t>(got);
}

ZipPackage ZipPackage::open_file(const std::string& path) {
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_NOENT) {
            throw WorkbookError("Impossibile leggere il file \"" + path + "\".");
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
    if (found == index_.end()) throw WorkbookError("Il file è danneggiato: manca la parte \"" + name + "\" della cartella di lavoro.");
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_uint64_t index = found->second;
    if (zip_stat_index(archive_, index, 0, &st) != 0) throw_part_unreadable(name);
    std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // A stored (uncompressed) part cannot grow; a deflated one gets a bound
    // far above what real XML reaches (well under 100 to 1).
    std::uint64_t limit = std::max<std::uint64_t>(kMinLimit, compressed * kMaxRatio);
    limit = std::min(limit, kMaxPartBytes);
    zip_file* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr) throw_part_unreadable(name);
    const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    return std::make_unique<PartStream>(file, name, limit, declared);
}

}  // namespace brelvo
