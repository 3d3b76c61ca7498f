#include "workbook/workbook_writer.hpp"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "workbook/cell_text.hpp"
#include "workbook/excel_serial.hpp"
#include "workbook/failure.hpp"
#include "workbook/sheet_part_check.hpp"
#include "workbook/worksheet_text.hpp"

namespace brelvo {
namespace {

constexpr std::size_t kMaxRows = 1'048'576;  // header row included
constexpr std::size_t kMaxColumns = 16'384;
constexpr const char* kSheetName = "Risultato";
// Where libxlsxwriter puts the first worksheet in the package.
constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";
// Whole numbers beyond 2^53 have no exact double: they are written as their digits.
constexpr std::int64_t kMaxExactWhole = std::int64_t{1} << 53;

[[noreturn]] void fail(const std::string& message) { throw WorkbookError(message); }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "1.048.576": counts in messages use the Italian thousands separator.
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

// The letters of a worksheet column (0 → "A", 26 → "AA"), for messages.
std::string column_name(std::size_t col) {
    std::string letters;
    for (std::size_t n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// ---- does the table fit a worksheet? ---------------------------------------

// A text of at most this many bytes is within every limit: each byte yields at
// most one UTF-16 unit and at most 7 code points once encoded.
constexpr std::size_t kSurelyShortBytes = kMaxCellTextLength / 7;

// Empty when `text` fits a cell, else the reason it does not.
std::string text_overflow(std::string_view text) {
    if (text.size() <= kSurelyShortBytes) return {};
    const WorksheetTextSize size = measure_worksheet_text(text);
    if (size.excel_length > kMaxCellTextLength)
        return "ha " + grouped(size.excel_length) + " caratteri, ma una cella di Excel ne può contenere al massimo " +
               grouped(kMaxCellTextLength);
    if (size.encoded_length > kMaxCellTextLength)
        return "contiene caratteri di controllo che, codificati come Excel richiede, lo portano oltre il massimo di " +
               grouped(kMaxCellTextLength) + " caratteri per cella";
    return {};
}

// Refuses, before anything is written, a table that a worksheet cannot hold.
// Returns a generous estimate of the bytes of the worksheet's XML.
std::uint64_t check_fits_worksheet(const TableView& table) {
    const std::size_t rows = table.row_count(), columns = table.column_count();
    if (rows > kMaxRows - 1)
        fail("La tabella da scrivere ha " + grouped(rows) + " righe, ma un foglio Excel ne può contenere al massimo " +
             grouped(kMaxRows - 1) + " oltre all'intestazione.");
    if (columns > kMaxColumns)
        fail("La tabella da scrivere ha " + grouped(columns) +
             " colonne, ma un foglio Excel ne può contenere al massimo " + grouped(kMaxColumns) + ".");
    // Per cell at most about 60 bytes of markup, and a text at most 7 bytes per byte once escaped.
    std::uint64_t xml_bytes = (static_cast<std::uint64_t>(rows) + 1) * (columns + 1) * 60;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string_view label = table.column_label(c);
        const std::string why = text_overflow(label);
        if (!why.empty()) fail("L'intestazione della colonna " + column_name(c) + " " + why + ".");
        xml_bytes += 7 * label.size();
    }
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            if (table.kind(r, c) != CellKind::Text) continue;
            const std::string_view text = table.text(r, c);
            const std::string why = text_overflow(text);
            if (!why.empty())
                fail("Il testo della cella " + column_name(c) + std::to_string(r + 2) + " (colonna " +
                     quoted(table.column_label(c)) + ") " + why + ".");
            xml_bytes += 7 * text.size();
        }
    }
    return xml_bytes;
}

// ---- the target and its folder -----------------------------------------------

struct Target {
    std::string path;
    std::string folder;  // the folder that will hold the file ("." for a bare name)
};

// The reason, in Italian, for an errno met while creating or writing a file in `folder`.
std::string describe_write_errno(int err, const std::string& folder) {
    switch (err) {
        case ENOENT: return "la cartella " + quoted(folder) + " non esiste";
        case ENOTDIR: return "il percorso della cartella " + quoted(folder) + " non indica una cartella";
        case EACCES:
        case EPERM: return "non si hanno i permessi per scrivere nella cartella " + quoted(folder);
        case EROFS: return "la cartella " + quoted(folder) + " si trova su un supporto di sola lettura";
        case ENOSPC:
        case EDQUOT: return "lo spazio su disco è esaurito";
        case EFBIG: return "il file supera la dimensione massima consentita";
        case ENAMETOOLONG: return "il percorso è troppo lungo";
        case EIO: return "errore di input/output del disco";
        case ENOMEM: return "memoria insufficiente";
        default: return std::strerror(err);
    }
}

Target examine_target(const std::string& path) {
    if (path.empty()) fail("Il percorso del file da scrivere è vuoto.");
    if (path.back() == '/') fail("Il percorso " + quoted(path) + " indica una cartella, non un file.");
    Target t{path, "."};
    if (const auto slash = path.find_last_of('/'); slash != std::string::npos)
        t.folder = slash == 0 ? "/" : path.substr(0, slash);

    struct stat st {};
    if (stat(t.folder.c_str(), &st) != 0)
        fail("Impossibile scrivere " + quoted(path) + ": " + describe_write_errno(errno, t.folder) + ".");
    if (!S_ISDIR(st.st_mode))
        fail("Impossibile scrivere " + quoted(path) + ": " + quoted(t.folder) + " non è una cartella.");
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fail("Il percorso " + quoted(path) + " indica una cartella, non un file.");
    return t;
}

// ---- the temporary file next to the target ---------------------------------

// A new, empty, uniquely named file in the target's folder. It is removed
// when the object dies unless it has been renamed over the target.
class TempFile {
public:
    explicit TempFile(const Target& target) : target_(target) {
        std::random_device entropy;
        std::mt19937_64 gen((std::uint64_t{entropy()} << 32) ^ entropy() ^ static_cast<std::uint64_t>(getpid()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[64];
            std::snprintf(name, sizeof name, ".~brelvo-%016llx.tmp", static_cast<unsigned long long>(gen()));
            std::string candidate = target.folder == "/" ? "/" + std::string(name) : target.folder + "/" + name;
            // 0666 as any new file, less the user's umask: the renamed file gets ordinary permissions.
            const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                close(fd);
                path_ = std::move(candidate);
                return;
            }
            if (errno != EEXIST)
                fail("Impossibile scrivere " + quoted(target.path) + ": " + describe_write_errno(errno, target.folder) +
                     ".");
        }
        fail("Impossibile creare un file temporaneo nella cartella " + quoted(target.folder) + ".");
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }

    const std::string& path() const { return path_; }

    /// Forces the written bytes to the disk, so that the rename never exposes
    /// a file whose content is still only in memory.
    void sync() const {
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) {
            const int err = errno;
            if (fd >= 0) close(fd);
            fail("Scrittura di " + quoted(target_.path) + " non riuscita: " + describe_write_errno(err, target_.folder) +
                 ".");
        }
        close(fd);
    }

    /// Renames the file over the target, replacing any file there at once.
    void commit() {
        if (rename(path_.c_str(), target_.path.c_str()) != 0) {
            const int err = errno;
            if (err == EISDIR) fail("Il percorso " + quoted(target_.path) + " indica una cartella, non un file.");
            fail("Impossibile sostituire il file " + quoted(target_.path) + ": " +
                 describe_write_errno(err, target_.folder) + ".");
        }
        path_.clear();
        // Make the rename itself durable; the file is in place either way.
        const int dir = open(target_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }

private:
    const Target& target_;
    std::string path_;
};

// ---- writing the workbook with libxlsxwriter ---------------------------------

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The message for a failed libxlsxwriter call. The library reports no errno
// of its own; the one left by the failed system call is the best witness of
// what went wrong (the disk full, above all), and a full disk is also
// recognised from the folder's free space.
[[noreturn]] void fail_library(lxw_error error, int err, const Target& target) {
    std::string reason;
    const bool io = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                    error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION ||
                    error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE ||
                    error == LXW_ERROR_ZIP_INTERNAL_ERROR || error == LXW_ERROR_ZIP_BAD_ZIP_FILE;
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) {
        reason = "memoria insufficiente";
    } else if (!io) {
        reason = std::string("errore della libreria di scrittura (") + lxw_strerror(error) + ")";
    } else if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO || err == EACCES || err == EPERM ||
               err == EROFS) {
        reason = describe_write_errno(err, target.folder);
    } else {
        struct statvfs vfs {};
        if (statvfs(target.folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0)
            reason = describe_write_errno(ENOSPC, target.folder);
        else
            reason = std::string("errore della libreria di scrittura (") + lxw_strerror(error) + ")";
    }
    fail("Scrittura di " + quoted(target.path) + " non riuscita: " + reason + ".");
}

class SheetWriter {
public:
    SheetWriter(lxw_workbook* wb, const Target& target) : target_(target) {
        sheet_ = workbook_add_worksheet(wb, kSheetName);
        date_ = workbook_add_format(wb);
        datetime_ = workbook_add_format(wb);
        time_ = workbook_add_format(wb);
        if (!sheet_ || !date_ || !datetime_ || !time_) fail_library(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, target);
        format_set_num_format(date_, "yyyy-mm-dd");
        format_set_num_format(datetime_, "yyyy-mm-dd hh:mm:ss");
        format_set_num_format(time_, "hh:mm:ss");
    }

    void write(const TableView& table) {
        const std::size_t columns = table.column_count();
        for (std::size_t c = 0; c < columns; ++c) put_text(0, c, table.column_label(c));
        for (std::size_t r = 0; r < table.row_count(); ++r) {
            const auto row = static_cast<lxw_row_t>(r + 1);
            row_started_ = false;
            for (std::size_t c = 0; c < columns; ++c) put_cell(table, r, row, c);
        }
    }

    /// What the worksheet part must hold once the workbook is closed.
    const SheetPartCounts& counts() const { return counts_; }

    /// The worksheet's own temporary file (constant-memory mode): the library
    /// writes finished rows to it without checking, so its error state is
    /// checked here before the workbook is assembled from it.
    bool rows_stored_intact() const {
        FILE* f = sheet_->file;
        return f == nullptr || (std::fflush(f) == 0 && !std::ferror(f));
    }

private:
    // Every cell goes through here, to be counted for the final check.
    void check(lxw_error error) {
        // Cell writes do no checked input/output of their own, so no errno is relevant here.
        if (error != LXW_NO_ERROR) fail_library(error, 0, target_);
        ++counts_.cells;
        if (!row_started_) ++counts_.rows;
        row_started_ = true;
    }

    void put_string(lxw_row_t row, lxw_col_t col, const std::string& text) {
        check(worksheet_write_string(sheet_, row, col, text.c_str(), nullptr));
        counts_.text_bytes += escaped_text_bytes(text);
    }

    void put_cell(const TableView& t, std::size_t r, lxw_row_t row, std::size_t c) {
        const auto col = static_cast<lxw_col_t>(c);
        switch (t.kind(r, c)) {
            case CellKind::Empty: return;
            case CellKind::Text: return put_text(row, c, t.text(r, c));
            case CellKind::Whole: return put_whole(row, col, t.whole(r, c));
            case CellKind::Decimal: return put_decimal(row, col, t.decimal(r, c));
            case CellKind::DateTime: return put_datetime(row, col, t.datetime(r, c));
            case CellKind::Boolean: return check(worksheet_write_boolean(sheet_, row, col, t.boolean(r, c), nullptr));
        }
    }

    // Always a string cell, never a formula, whatever the text starts with.
    // An empty text is left blank: a worksheet has no empty string cell.
    void put_text(lxw_row_t row, std::size_t c, std::string_view text) {
        if (text.empty()) return;
        buffer_.clear();
        append_worksheet_text(text, buffer_);
        put_string(row, static_cast<lxw_col_t>(c), buffer_);
    }

    void put_whole(lxw_row_t row, lxw_col_t col, std::int64_t v) {
        if (v > -kMaxExactWhole && v < kMaxExactWhole)
            return check(worksheet_write_number(sheet_, row, col, static_cast<double>(v), nullptr));
        buffer_.clear();
        append_whole_text(v, buffer_);
        put_string(row, col, buffer_);
    }

    // A worksheet cannot hold not-a-number or an infinity: not-a-number is a
    // missing value and stays blank; an infinity is written as its text
    // ("inf", "-inf") so that it is not lost.
    void put_decimal(lxw_row_t row, lxw_col_t col, double v) {
        if (std::isnan(v)) return;
        if (std::isinf(v)) {
            buffer_ = v > 0 ? "inf" : "-inf";
            return put_string(row, col, buffer_);
        }
        check(worksheet_write_number(sheet_, row, col, v, nullptr));
    }

    // A date-time the 1900 system cannot show (before 1900, after 9999) is
    // written as its text form, as Excel itself keeps such dates; a
    // not-a-time value is a missing value and stays blank.
    void put_datetime(lxw_row_t row, lxw_col_t col, DateTime v) {
        if (!std::isfinite(v.days)) return;
        const auto serial = to_serial_1900(v);
        if (!serial) {
            buffer_.clear();
            append_datetime_text(v, buffer_);
            return put_string(row, col, buffer_);
        }
        lxw_format* format = serial->shape == SerialShape::Date       ? date_
                             : serial->shape == SerialShape::DateTime ? datetime_
                                                                      : time_;
        check(worksheet_write_number(sheet_, row, col, serial->serial, format));
    }

    const Target& target_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* datetime_ = nullptr;
    lxw_format* time_ = nullptr;
    std::string buffer_;
    SheetPartCounts counts_;
    bool row_started_ = false;
};

// libxlsxwriter prints numbers with printf, which follows the numeric
// locale: under a locale with a decimal comma it would write "0,5", which
// no reader accepts. The C numeric locale holds for this thread while the
// workbook is written.
class CNumericLocale {
public:
    CNumericLocale() {
        // The other categories stay as the program has them.
        if (locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            c_ = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!c_) freelocale(base);
        }
        if (c_) previous_ = uselocale(c_);
    }
    ~CNumericLocale() {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

void write_workbook(const std::string& file, const Target& target, const TableView& table, std::uint64_t xml_bytes) {
    // Constant-memory mode writes each finished row to a temporary file and
    // keeps nothing else: flat memory, and faster than the default mode. Its
    // temporary files go to the target's folder (they are unlinked as soon as
    // they are opened), so a large result does not fill a memory-backed /tmp.
    const CNumericLocale c_numbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(target.folder.c_str());
    // ZIP64 only where the worksheet part may pass 4 GB: some Excel versions
    // warn about ZIP64 records in an ordinary file.
    options.use_zip64 = xml_bytes > 3'500'000'000ULL ? LXW_TRUE : LXW_FALSE;
    WorkbookPtr wb(workbook_new_opt(file.c_str(), &options));
    if (!wb) fail_library(LXW_ERROR_CREATING_TMPFILE, errno, target);

    SheetWriter sheet(wb.get(), target);
    sheet.write(table);
    if (!sheet.rows_stored_intact()) fail_library(LXW_ERROR_CREATING_TMPFILE, errno, target);

    errno = 0;
    const lxw_error closed = workbook_close(wb.release());  // frees the workbook whatever happens
    if (closed != LXW_NO_ERROR) fail_library(closed, errno, target);

    SheetPartCounts found;
    bool complete = false;
    if (!count_sheet_part(file, kSheetPart, found, complete) || !complete || !(found == sheet.counts()))
        fail("Scrittura di " + quoted(target.path) +
             " non riuscita: il file prodotto era incompleto, probabilmente per spazio su disco insufficiente.");
}

}  // namespace

void write_table(const std::string& path, const TableView& table) {
    const std::uint64_t xml_bytes = check_fits_worksheet(table);
    const Target target = examine_target(path);
    TempFile temp(target);
    write_workbook(temp.path(), target, table, xml_bytes);
    temp.sync();
    temp.commit();
}

}  // namespace brelvo
