#include "workbook/write/workbook_writer.hpp"

#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/column_letters.hpp"
#include "workbook/cells/excel_serial.hpp"
#include "workbook/cells/sheet_limits.hpp"
#include "workbook/failure.hpp"
#include "workbook/package/deflated_part.hpp"
#include "workbook/write/atomic_file.hpp"
#include "workbook/write/c_numeric_locale.hpp"
#include "workbook/write/cell_formats.hpp"
#include "workbook/write/worksheet_text.hpp"
#include "workbook/write/worksheet_xml.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

constexpr const char* kSheetName = "Risultato";

// Where libxlsxwriter puts worksheet `index` (from 0) in the package.
std::string sheet_part(std::size_t index) { return "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml"; }

[[noreturn]] void fail(const std::string& message) { throw WorkbookError(message); }

// ---- does the table fit a worksheet? ---------------------------------------

// A text of at most this many bytes is within every limit: each byte yields at
// most one UTF-16 unit and at most 7 code points once encoded.
constexpr std::size_t kSurelyShortBytes = kMaxCellTextLength / 7;

// Empty when `text` fits a cell, else the reason it does not.
std::string text_overflow(std::string_view text) {
    if (text.size() <= kSurelyShortBytes) return {};
    const WorksheetTextSize size = measure_worksheet_text(text);
    if (size.excel_length > kMaxCellTextLength)
        return text_too_long_reason(size.excel_length, kMaxCellTextLength);
    if (size.encoded_length > kMaxCellTextLength)
        return escaped_text_too_long_reason(kMaxCellTextLength);
    return {};
}

// Refuses, before anything is written, a table that a worksheet cannot hold.
void check_fits_worksheet(const TableView& table) {
    const std::size_t rows = table.row_count(), columns = table.column_count();
    if (rows > kWorksheetMaxDataRows)
        fail(too_many_rows_to_write_message(rows, kWorksheetMaxDataRows));
    if (columns > kWorksheetMaxColumns)
        fail(too_many_columns_to_write_message(columns, kWorksheetMaxColumns));
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string_view label = table.column_label(c);
        const std::string why = text_overflow(label);
        if (!why.empty()) fail(header_text_too_long_message(column_letters(c), why));
    }
    // A table whose longest text is surely short needs no look at each cell.
    if (const std::optional<std::size_t> longest = table.longest_text(); longest && *longest <= kSurelyShortBytes) return;
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            if (table.kind(r, c) != CellKind::Text) continue;
            const std::string_view text = table.text(r, c);
            const std::string why = text_overflow(text);
            if (!why.empty())
                fail(cell_text_too_long_message(column_letters(c) + std::to_string(r + 2), table.column_label(c), why));
        }
    }
}

// ---- the package frame, written by libxlsxwriter ---------------------------

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

[[noreturn]] void fail_writing(const WriteTarget& target, const std::string& reason) {
    fail(writing_failed_message(target.path, reason));
}

// The message for a failed libxlsxwriter call. The library reports no errno
// of its own; the one left by the failed system call is the best witness of
// what went wrong (the disk full, above all), and a full disk is also
// recognised from the folder's free space.
[[noreturn]] void fail_library(lxw_error error, int err, const WriteTarget& target) {
    const bool io = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                    error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION ||
                    error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE ||
                    error == LXW_ERROR_ZIP_INTERNAL_ERROR || error == LXW_ERROR_ZIP_BAD_ZIP_FILE;
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) fail_writing(target, kOutOfMemoryReason);
    if (io && explains_write_failure(err))
        fail_writing(target, describe_write_errno(err, target.folder));
    if (io && folder_is_full(target)) fail_writing(target, describe_write_errno(ENOSPC, target.folder));
    fail_writing(target, writer_library_reason(lxw_strerror(error)));
}

// The index of `format` in the styles part. Taking it marks the format as
// used, which is what puts it into the styles part; the cells that use it
// come later, from our own worksheet part.
std::uint32_t style_index(lxw_format* format, const WriteTarget& target) {
    const std::int32_t index = lxw_format_get_xf_index(format);
    if (index <= 0) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target);
    return static_cast<std::uint32_t>(index);
}

bool any_cell_styles(const std::vector<WorkbookSheet>& sheets) {
    for (const auto& s : sheets)
        if (s.table->has_cell_styles()) return true;
    return false;
}

// The changed fill, alone and with each date-time format; registered only
// for a workbook with changed cells, so other workbooks' styles part stays
// as it always was.
void add_changed_styles(lxw_workbook* wb, CellStyles& styles, const WriteTarget& target) {
    const std::string_view codes[] = {{}, kDateFormat, kDateTimeFormat, kTimeOfDayFormat};
    std::uint32_t* indices[] = {&styles.changed, &styles.changed_date, &styles.changed_date_time,
                                &styles.changed_time_of_day};
    for (std::size_t i = 0; i < 4; ++i) {
        lxw_format* format = workbook_add_format(wb);
        if (!format) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target);
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, kChangedFillRgb);
        if (!codes[i].empty()) format_set_num_format(format, std::string(codes[i]).c_str());
        *indices[i] = style_index(format, target);
    }
}

// The cell formats of the number formats the tables' cells keep: one per
// distinct format over all sheets (and one per format with the changed
// fill where some cell is filled), mapped per sheet from its FormatIds.
class NumberFormatStyles {
public:
    NumberFormatStyles(lxw_workbook* wb, const WriteTarget& target, bool fills) : wb_(wb), target_(target), fills_(fills) {}

    void add_sheet(const TableView& table, CellStyles& styles) {
        const NumberFormats& formats = table.number_formats();
        if (formats.empty()) return;
        styles.formatted.assign(formats.size() + 1, 0);
        if (fills_) styles.changed_formatted.assign(formats.size() + 1, 0);
        for (std::size_t id = 1; id <= formats.size(); ++id) {
            const NumberFormat& format = formats.get(static_cast<FormatId>(id));
            styles.formatted[id] = style_of(format, false);
            if (fills_) styles.changed_formatted[id] = style_of(format, true);
        }
    }

private:
    std::uint32_t style_of(const NumberFormat& format, bool changed) {
        const auto key = std::make_tuple(format.builtin, format.code, changed);
        if (const auto it = styles_.find(key); it != styles_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (!f) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target_);
        // A built-in format goes by its number, so that it shows as its
        // reader's locale shows it, as it did in the source.
        if (format.builtin != 0)
            format_set_num_format_index(f, static_cast<std::uint8_t>(format.builtin));
        else
            format_set_num_format(f, format.code.c_str());
        if (changed) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, kChangedFillRgb);
        }
        const std::uint32_t index = style_index(f, target_);
        styles_.emplace(key, index);
        return index;
    }

    lxw_workbook* wb_;
    const WriteTarget& target_;
    bool fills_;
    std::map<std::tuple<std::uint16_t, std::string, bool>, std::uint32_t> styles_;
};

// Writes the whole package (workbook, styles with the header's bold, the
// three date-time formats and the tables' number formats, content types,
// relationships, document properties) with worksheets that have no cells
// yet; returns each sheet's style indices of the formats.
std::vector<CellStyles> write_package_frame(const std::string& file, const WriteTarget& target,
                                            const std::vector<WorkbookSheet>& sheets) {
    const CNumericLocale c_numbers;
    lxw_workbook_options options{};
    // Its temporary files go to the target's folder (they are unlinked as
    // soon as they are opened), never to a memory-backed /tmp.
    options.tmpdir = const_cast<char*>(target.folder.c_str());
    WorkbookPtr wb(workbook_new_opt(file.c_str(), &options));
    if (!wb) fail_library(LXW_ERROR_CREATING_TMPFILE, errno, target);

    std::vector<lxw_worksheet*> worksheets;
    for (const auto& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(wb.get(), s.name.c_str());
        if (!sheet) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target);
        worksheets.push_back(sheet);
    }
    lxw_format* header = workbook_add_format(wb.get());
    lxw_format* date = workbook_add_format(wb.get());
    lxw_format* date_time = workbook_add_format(wb.get());
    lxw_format* time_of_day = workbook_add_format(wb.get());
    if (!header || !date || !date_time || !time_of_day) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target);
    format_set_bold(header);
    format_set_num_format(date, std::string(kDateFormat).c_str());
    format_set_num_format(date_time, std::string(kDateTimeFormat).c_str());
    format_set_num_format(time_of_day, std::string(kTimeOfDayFormat).c_str());
    CellStyles styles{style_index(header, target), style_index(date, target), style_index(date_time, target),
                      style_index(time_of_day, target)};
    const bool fills = any_cell_styles(sheets);
    if (fills) add_changed_styles(wb.get(), styles, target);
    std::vector<CellStyles> sheet_styles(sheets.size(), styles);
    NumberFormatStyles number_formats(wb.get(), target, fills);
    for (std::size_t i = 0; i < sheets.size(); ++i) number_formats.add_sheet(*sheets[i].table, sheet_styles[i]);
    // The autofilter's element is in our worksheet part; what the frame
    // contributes is the hidden name of its range in the workbook part
    // (_xlnm._FilterDatabase), which Excel expects with every autofilter.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const TableView& table = *sheets[i].table;
        if (table.column_count() == 0) continue;
        const lxw_error filtered =
            worksheet_autofilter(worksheets[i], 0, 0, static_cast<lxw_row_t>(table.row_count()),
                                 static_cast<lxw_col_t>(table.column_count() - 1));
        if (filtered != LXW_NO_ERROR) fail_library(filtered, 0, target);
    }

    errno = 0;
    const lxw_error closed = workbook_close(wb.release());  // frees the workbook whatever happens
    if (closed != LXW_NO_ERROR) fail_library(closed, errno, target);
    return sheet_styles;
}

// ---- the worksheet part, streamed into the package with libzip ---------------

// The message for a failed libzip call: libzip keeps the errno of a failed
// system call with its own error code.
[[noreturn]] void fail_zip(const zip_error_t* error, const WriteTarget& target) {
    zip_error_t copy;
    zip_error_init(&copy);
    zip_error_set(&copy, zip_error_code_zip(error), zip_error_code_system(error));
    const int err = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    std::string reason;
    if (zip_error_code_zip(error) == ZIP_ER_MEMORY || err == ENOMEM)
        reason = kOutOfMemoryReason;
    else if (err != 0)
        reason = describe_write_errno(err, target.folder);
    else if (folder_is_full(target))
        reason = describe_write_errno(ENOSPC, target.folder);
    else
        reason = compression_library_reason(zip_error_strerror(&copy));
    zip_error_fini(&copy);
    fail_writing(target, reason);
}

[[noreturn]] void fail_zip_code(int code, const WriteTarget& target) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);  // takes errno for the codes that carry one
    try {
        fail_zip(&error, target);
    } catch (...) {
        zip_error_fini(&error);
        throw;
    }
}

struct ArchiveDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

[[noreturn]] void fail_incomplete(const WriteTarget& target) {
    fail_writing(target, kIncompleteOutputReason);
}

// Opens the package frame just written. libxlsxwriter does not check all of
// its writes, so a frame that is not a sound archive is one it left
// incomplete (a disk filling up, above all).
ArchivePtr open_frame(const std::string& file, const WriteTarget& target) {
    int code = 0;
    errno = 0;
    zip_t* za = zip_open(file.c_str(), 0, &code);
    if (!za) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF || code == ZIP_ER_CRC)
            fail_incomplete(target);
        fail_zip_code(code, target);
    }
    return ArchivePtr(za);
}

// The worksheet part, generated, checksummed and compressed in one pass.
// Its compressed bytes are held in memory until the package is written: a
// fraction of the table itself.
void deflate_worksheet(const TableView& table, const CellStyles& styles, bool selected, DeflatedPart& part,
                       const WriteTarget& target) {
    try {
        WorksheetXml xml(table, styles, selected);
        std::vector<char> buffer(256 * 1024);
        while (const std::size_t n = xml.read(buffer.data(), buffer.size())) part.append(buffer.data(), n);
        part.finish();
    } catch (const std::bad_alloc&) {
        fail_writing(target, kOutOfMemoryReason);
    } catch (const Failure&) {
        throw;
    } catch (const std::runtime_error& e) {  // the encoder refusing its settings
        fail_writing(target, compression_library_reason(e.what()));
    }
}

// The deflated worksheet part as a libzip source. It declares itself
// deflated, with its sizes and CRC, so libzip copies the bytes into the
// archive as they are and writes an ordinary entry: with the sizes known up
// front it adds no ZIP64 records, which some Excel versions warn about,
// unless the part itself needs them. No exception may cross libzip.
class PartSource {
public:
    PartSource(DeflatedPart& part, std::time_t mtime) : part_(part), mtime_(mtime) { zip_error_init(&error_); }
    ~PartSource() { zip_error_fini(&error_); }
    PartSource(const PartSource&) = delete;
    PartSource& operator=(const PartSource&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<PartSource*>(self)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
            case ZIP_SOURCE_OPEN: part_.rewind_compressed(); return 0;
            case ZIP_SOURCE_READ:
                try {
                    return static_cast<zip_int64_t>(part_.read_compressed(static_cast<char*>(data), len));
                } catch (...) {
                    zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
                }
                return -1;
            case ZIP_SOURCE_CLOSE: return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
                if (!st) return -1;
                zip_stat_init(st);
                st->size = part_.size();
                st->comp_size = part_.compressed_size();
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = part_.crc32();
                st->mtime = mtime_;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, len);
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SUPPORTS, -1);
            default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    DeflatedPart& part_;
    std::time_t mtime_;
    zip_error_t error_;
};

// What the finished package must show for each worksheet part.
struct WrittenPart {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    std::uint32_t crc = 0;
};
struct WrittenPackage {
    zip_int64_t entries = 0;
    std::vector<WrittenPart> parts;
};

// Replaces the frame's empty worksheet parts with the tables'. libzip writes
// the new archive to a temporary file of its own next to `file` and renames
// it over `file` only when it is complete, copying the other parts as they
// are.
WrittenPackage stream_worksheets(const std::string& file, const WriteTarget& target,
                                 const std::vector<WorkbookSheet>& sheets, const std::vector<CellStyles>& styles) {
    std::vector<std::unique_ptr<DeflatedPart>> deflated;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        deflated.push_back(std::make_unique<DeflatedPart>());
        deflate_worksheet(*sheets[i].table, styles[i], i == 0, *deflated.back(), target);
    }

    ArchivePtr archive = open_frame(file, target);
    zip_t* za = archive.get();
    WrittenPackage written;
    written.entries = zip_get_num_entries(za, 0);
    std::vector<std::unique_ptr<PartSource>> sources;  // read by libzip until zip_close
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string name = sheet_part(i);
        const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
        zip_stat_t frame{};
        if (index < 0 || zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &frame) != 0)
            fail_incomplete(target);
        const auto frame_entry = static_cast<zip_uint64_t>(index);

        DeflatedPart& part = *deflated[i];
        sources.push_back(
            std::make_unique<PartSource>(part, (frame.valid & ZIP_STAT_MTIME) ? frame.mtime : std::time(nullptr)));
        zip_source_t* source = zip_source_function(za, &PartSource::callback, sources.back().get());
        if (!source) fail_zip(zip_get_error(za), target);
        // Deleted and added anew rather than replaced: a replaced entry keeps
        // the frame's compression settings, and libzip would inflate and
        // deflate the part again to honour them.
        if (zip_delete(za, frame_entry) != 0) {
            zip_source_free(source);
            fail_zip(zip_get_error(za), target);
        }
        if (zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail_zip(zip_get_error(za), target);
        }
        written.parts.push_back({name, part.size(), part.compressed_size(), part.crc32()});
    }
    errno = 0;
    if (zip_close(za) != 0) fail_zip(zip_get_error(za), target);  // the archive still needs discarding
    archive.release();
    return written;
}

// libzip checks every write and the closing of its file; what is left is to
// see that the package on disk is whole and consistent (every local header
// where the directory says) and holds each worksheet part exactly as it was
// generated. Reading the directory costs next to nothing.
void check_package(const std::string& file, const WriteTarget& target, const WrittenPackage& expected) {
    int code = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) fail_incomplete(target);
    const ArchivePtr archive(za);
    if (zip_get_num_entries(za, 0) != expected.entries) fail_incomplete(target);
    for (const WrittenPart& part : expected.parts) {
        zip_stat_t st{};
        const bool found = zip_stat(za, part.name.c_str(), 0, &st) == 0;
        const bool whole = found && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_CRC) && st.size == part.size &&
                           st.crc == part.crc && (st.valid & ZIP_STAT_COMP_SIZE) &&
                           st.comp_size == part.compressed_size && (st.valid & ZIP_STAT_COMP_METHOD) &&
                           st.comp_method == ZIP_CM_DEFLATE;
        if (!whole) fail_incomplete(target);
    }
}

void write_package(const std::string& file, const WriteTarget& target, const std::vector<WorkbookSheet>& sheets) {
    const std::vector<CellStyles> styles = write_package_frame(file, target, sheets);
    const WrittenPackage written = stream_worksheets(file, target, sheets, styles);
    check_package(file, target, written);
}

void write_sheets(const std::string& path, const std::vector<WorkbookSheet>& sheets) {
    for (const auto& sheet : sheets) check_fits_worksheet(*sheet.table);
    const WriteTarget target = examine_target(path);
    TempFile temp(target);
    write_package(temp.path(), target, sheets);
    temp.finish();
    temp.commit();
}

}  // namespace

void write_table(const std::string& path, const TableView& table) { write_sheets(path, {{kSheetName, &table}}); }

void write_workbook(const std::string& path, const std::vector<WorkbookSheet>& sheets) {
    if (sheets.empty()) throw std::invalid_argument("write_workbook: a workbook needs at least one sheet");
    write_sheets(path, sheets);
}

}  // namespace brelvo
