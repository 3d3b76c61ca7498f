#include "workbook/workbook_reader.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "workbook/compound/compound_file.hpp"
#include "workbook/csv/delimited_text_reader.hpp"
#include "workbook/csv/text_encoding.hpp"
#include "workbook/failure.hpp"
#include "workbook/ods/ods_package.hpp"
#include "workbook/ods/ods_reader.hpp"
#include "workbook/package/zip_package.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xls/xls_reader.hpp"
#include "workbook/xlsb/xlsb_reader.hpp"
#include "workbook/xlsx/xlsx_reader.hpp"

namespace brelvo {
namespace {

enum class Format { Package, CompoundFile, BiffStream, DelimitedText };

// The first bytes the format is told from: enough for a text's encoding
// and for binary data to show itself.
constexpr std::size_t kProbeBytes = 4096;

// A zip package starts with one of its records' signatures. A file too
// short for the whole signature that starts like one is a package cut
// short (an interrupted copy), not a text.
bool is_zip(const unsigned char* p, std::size_t got) {
    static constexpr unsigned char kLocalHeader[] = {'P', 'K', 0x03, 0x04};
    if (got < sizeof kLocalHeader) return std::memcmp(p, kLocalHeader, got) == 0;
    return p[0] == 'P' && p[1] == 'K' &&
           ((p[2] == 0x03 && p[3] == 0x04) || (p[2] == 0x05 && p[3] == 0x06) || (p[2] == 0x07 && p[3] == 0x08));
}

// The same for a compound file.
bool is_compound(const unsigned char* p, std::size_t got) {
    if (got < sizeof ole2::kSignature) return std::memcmp(p, ole2::kSignature, got) == 0;
    return ole2::has_signature(p, got);
}

// A workbook stream with no compound file around it: Excel 2.1 to 4.0 wrote
// their BIFF2-4 records straight into the file, and some programs write
// BIFF5 and BIFF8 streams so. Such a file starts with a BOF record (4 to 20
// bytes); a BIFF5/8 one says it begins the globals or a worksheet.
bool is_biff_stream(const unsigned char* magic, std::size_t got) {
    if (got < 4 || magic[0] != 0x09 || ole2::u16(magic + 2) < 4 || ole2::u16(magic + 2) > 20) return false;
    switch (magic[1]) {
        case 0x00:
        case 0x02:
        case 0x04: return ole2::u16(magic + 2) <= 16;
        case 0x08: {
            if (got < 8) return false;
            const std::uint16_t type = ole2::u16(magic + 6);
            return type == 0x0005 || type == 0x0010;
        }
        default: return false;
    }
}

// Decides the format from the file's first bytes, or throws the message that
// tells the user why the file cannot be read at all.
Format detect_format(const std::string& path) {
    const std::filesystem::path file = native_path(path);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(st)) {
        if (ec == std::errc::permission_denied) throw WorkbookError(file_access_denied_message(path));
        throw WorkbookError(file_missing_message(path));
    }
    if (std::filesystem::is_directory(st)) throw WorkbookError(file_is_folder_message(path));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno == EACCES) throw WorkbookError(file_access_denied_message(path));
        throw WorkbookError(file_unreadable_message(path));
    }
    unsigned char magic[kProbeBytes] = {};
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) throw WorkbookError(empty_file_message());
    if (is_zip(magic, got)) return Format::Package;
    if (is_compound(magic, got)) return Format::CompoundFile;
    if (is_biff_stream(magic, got)) return Format::BiffStream;
    if (looks_like_text(magic, got, got < sizeof magic)) return Format::DelimitedText;
    // "PK" with any other continuation: a damaged package, which says so.
    if (got >= 2 && magic[0] == 'P' && magic[1] == 'K') return Format::Package;
    throw WorkbookError(not_a_workbook_message());
}

// Loads a compound file once for both readings of it. An Office Open XML
// workbook saved with a password is a compound file whose
// "EncryptedPackage" stream holds the encrypted package.
CompoundFile load_unless_encrypted(const std::string& path) {
    CompoundFile file;
    file.load(path);
    if (file.has_stream("EncryptedPackage")) throw WorkbookError(password_protected_message());
    return file;
}

}  // namespace

std::vector<std::string> list_sheets(const std::string& path) {
    switch (detect_format(path)) {
        case Format::CompoundFile: return list_xls_sheets(load_unless_encrypted(path));
        case Format::BiffStream: return list_biff_file_sheets(path);
        case Format::DelimitedText: return list_delimited_text_sheets(path);
        case Format::Package: break;
    }
    const ZipPackage package = ZipPackage::open_file(path);
    if (is_opendocument_package(package)) return list_ods_sheets(package);
    if (is_xlsb_package(package)) return list_xlsb_sheets(package);
    return list_xlsx_sheets(package);
}

SheetTable read_sheet(const std::string& path, const std::string& sheet_name) {
    switch (detect_format(path)) {
        case Format::CompoundFile: return read_xls_sheet(load_unless_encrypted(path), sheet_name);
        case Format::BiffStream: return read_biff_file_sheet(path, sheet_name);
        case Format::DelimitedText: return read_delimited_text_sheet(path, sheet_name);
        case Format::Package: break;
    }
    const ZipPackage package = ZipPackage::open_file(path);
    if (is_opendocument_package(package)) return read_ods_sheet(package, sheet_name);
    if (is_xlsb_package(package)) return read_xlsb_sheet(package, sheet_name);
    return read_xlsx_sheet(package, sheet_name);
}

std::optional<WorkbookBrowse> browse_workbook(const std::string& path) {
    try {
        switch (detect_format(path)) {
            case Format::CompoundFile: return browse_xls(load_unless_encrypted(path));
            case Format::BiffStream: return browse_biff_file(path);
            case Format::DelimitedText: {
                WorkbookBrowse browse{list_delimited_text_sheets(path), std::nullopt};
                browse.first = read_delimited_text_sheet(path, browse.sheets.front());
                return browse;
            }
            case Format::Package: break;
        }
        const ZipPackage package = ZipPackage::open_file(path);
        if (is_opendocument_package(package)) return browse_ods(package);
        if (is_xlsb_package(package)) return browse_xlsb(package);
        return browse_xlsx(package);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace brelvo
