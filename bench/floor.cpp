#include "floor.hpp"

#include <zip.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace brelvo::bench {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip open_zip(const std::string& path) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string msg = path + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error(msg);
    }
    return Zip(z);
}

}  // namespace

std::string first_worksheet_entry(const std::string& path) {
    Zip z = open_zip(path);
    if (zip_name_locate(z.get(), "xl/worksheets/sheet1.xml", 0) >= 0) return "xl/worksheets/sheet1.xml";
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::string name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (name.rfind("xl/worksheets/", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 &&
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

FloorScan inflate_and_scan(const std::string& path, const std::string& entry) {
    Zip z = open_zip(path);
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen(z.get(), entry.c_str(), 0));
    if (!f) throw std::runtime_error(path + ": cannot open " + entry + ": " + zip_strerror(z.get()));
    std::vector<char> buf(1 << 20);
    FloorScan scan;
    for (;;) {
        const zip_int64_t got = zip_fread(f.get(), buf.data(), buf.size());
        if (got < 0) throw std::runtime_error(path + ": " + zip_file_strerror(f.get()));
        if (got == 0) break;
        scan.xml_bytes += static_cast<std::uint64_t>(got);
        const char* p = buf.data();
        const char* end = p + got;
        while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
            ++scan.tags;
            ++p;
        }
    }
    return scan;
}

}  // namespace brelvo::bench
