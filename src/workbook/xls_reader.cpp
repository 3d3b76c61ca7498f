#include "workbook/xls_reader.hpp"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "workbook/biff_stream.hpp"
#include "workbook/excel_dates.hpp"
#include "workbook/failure.hpp"
#include "workbook/header_labels.hpp"
#include "workbook/xlsx_reader.hpp"

// The .xls reader rests on FreeXL 1.0.6. What it does, and its quirks that
// shape this code:
//   - freexl_open() and freexl_open_info() alike parse the whole workbook at
//     once and give every sheet a dense array of rows x columns cells (16
//     bytes each), sized from the sheet's declared dimensions: a file that
//     declares huge sheets takes gigabytes and minutes. The workbook stream
//     is therefore scanned first (biff_stream.hpp) and absurd declared sizes
//     are refused before FreeXL sees the file.
//   - An encrypted workbook (a FILEPASS record) is not recognised as such by
//     FreeXL; the scan finds it.
//   - On a number of files it cannot handle (some BIFF5 writers, encrypted
//     workbooks, damaged streams) freexl_open() returns FREEXL_OK but no
//     handle: that is a failure too.
//   - freexl_worksheet_dimensions() gives counts of rows and columns (its
//     documentation says zero-based maxima, which is not what it returns).
//   - Texts and sheet names come as UTF-8, whatever code page the file uses.
//   - Dates come as texts ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS"),
//     already converted from the workbook's date system (1900 or 1904), to
//     the second; a cell with a time-only format loses its date part.
//   - Boolean and error cells and the cached results of formulas are not
//     exposed: they read as empty. They are taken from the workbook stream
//     directly (biff_cells_freexl_skips) for BIFF8 files.
//   - Chart sheets are listed among the worksheets.

namespace brelvo {
namespace {

// The largest sheet BIFF8 can describe: 65,536 rows x 256 columns.
constexpr std::uint64_t kMaxSheetCells = 65'536ULL * 256;
// FreeXL allocates about 16 bytes per declared cell of every sheet at once;
// beyond this many cells in all (about 512 MB) a file is refused.
constexpr std::uint64_t kMaxWorkbookCells = 32ULL * 1024 * 1024;
// Whole numbers are those integral values a double holds exactly.
constexpr double kTwoPow53 = 9007199254740992.0;

[[noreturn]] void fail(const std::string& message) { throw WorkbookError(message); }

// The Italian message for a FreeXL error code.
std::string freexl_message(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND: return "Il file .xls non esiste o non si può aprire.";
        case FREEXL_INSUFFICIENT_MEMORY: return "Memoria insufficiente per leggere il file .xls.";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_CFBF_INVALID_SECTOR_SIZE:
            return "Il file è danneggiato: l'intestazione del contenitore .xls non è valida.";
        case FREEXL_CFBF_READ_ERROR:
        case FREEXL_CFBF_SEEK_ERROR: return "Il file .xls è troncato o danneggiato: la lettura si interrompe prima della fine.";
        case FREEXL_CFBF_EMPTY_FAT_CHAIN:
        case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
        case FREEXL_INVALID_MINI_STREAM:
        case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
            return "Il file è danneggiato: la struttura interna del contenitore .xls non è valida.";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return "Il file non contiene una cartella di lavoro Excel leggibile (manca il flusso \"Workbook\").";
        case FREEXL_BIFF_INVALID_BOF:
        case FREEXL_BIFF_INVALID_SST:
        case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        case FREEXL_ILLEGAL_RK_VALUE:
            return "Il file è danneggiato: il contenuto della cartella di lavoro .xls non è valido.";
        case FREEXL_INVALID_CHARACTER:
        case FREEXL_UNSUPPORTED_CHARSET:
            return "Il file .xls contiene testi in una codifica di caratteri non valida o non supportata.";
        case FREEXL_CRAFTED_FILE:
            return "Il file .xls è gravemente danneggiato (o costruito ad arte) e non può essere letto.";
        default: return "Il file .xls non può essere letto (errore " + std::to_string(code) + " della libreria FreeXL).";
    }
}

// One open FreeXL handle, closed on every path.
class XlsHandle {
public:
    enum class Mode { Info, Cells };

    XlsHandle(const std::string& path, Mode mode) {
        const int rc = mode == Mode::Info ? freexl_open_info(path.c_str(), &handle_) : freexl_open(path.c_str(), &handle_);
        if (rc != FREEXL_OK) {
            close();
            fail(freexl_message(rc));
        }
        if (!handle_)
            fail("Il file .xls non può essere letto: è danneggiato oppure è in un formato che il lettore .xls non "
                 "gestisce (per esempio una versione molto vecchia di Excel o una cartella di lavoro cifrata).");
        unsigned int password = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            close();
            fail("Il file è protetto da password: togli la password in Excel (o salvane una copia senza) e riprova.");
        }
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    ~XlsHandle() { close(); }

    const void* get() const { return handle_; }

    unsigned int sheet_count() const {
        unsigned int count = 0;
        check(freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count));
        // Sheet indexes are 16-bit in FreeXL's interface.
        return count > 0xFFFF ? 0xFFFF : count;
    }

    std::string sheet_name(unsigned int index) const {
        const char* name = nullptr;
        check(freexl_get_worksheet_name(handle_, static_cast<unsigned short>(index), &name));
        return name ? std::string(name) : std::string();
    }

    /// Selects sheet `index` and returns its declared rows and columns.
    std::pair<std::uint32_t, std::uint32_t> select(unsigned int index) const {
        check(freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)));
        unsigned int rows = 0;
        unsigned short columns = 0;
        check(freexl_worksheet_dimensions(handle_, &rows, &columns));
        return {rows, columns};
    }

    static void check(int rc) {
        if (rc != FREEXL_OK) fail(freexl_message(rc));
    }

private:
    void close() {
        // FreeXL wants freexl_close() even after a failed open, to release what it allocated.
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
    }
    const void* handle_ = nullptr;
};

// Refuses, before FreeXL allocates anything, a file that FreeXL would load
// into absurd amounts of memory, and an encrypted workbook.
// Returns the workbook stream when it could be read.
std::optional<std::vector<unsigned char>> check_before_loading(const std::string& path) {
    auto stream = read_biff_stream(path);
    if (!stream) return stream;  // FreeXL reports what is wrong with the container
    const BiffFacts facts = scan_biff_stream(*stream);
    if (facts.encrypted)
        fail("Il file è protetto da password: togli la password in Excel (o salvane una copia senza) e riprova.");
    if (facts.largest_sheet > kMaxSheetCells)
        fail("Il file è danneggiato: un foglio dichiara più righe e colonne di quante un file .xls ne possa avere.");
    if (facts.declared_cells > kMaxWorkbookCells)
        fail("Il file .xls dichiara fogli troppo grandi per essere caricati (" + std::to_string(facts.declared_cells) +
             " celle in tutto).");
    // Each distinct string takes at least 3 bytes of the stream.
    if (facts.shared_strings > stream->size() / 3 + 1)
        fail("Il file è danneggiato: la tabella dei testi dichiara più testi di quanti il file ne contenga.");
    return stream;
}

// The index of the sheet named exactly `name`.
unsigned int find_sheet(const XlsHandle& xls, const std::string& name) {
    const unsigned int count = xls.sheet_count();
    for (unsigned int i = 0; i < count; ++i)
        if (xls.sheet_name(i) == name) return i;
    fail(sheet_not_found_message(name));
}

// Reads cells into a table: numbers with the shared whole/decimal rule,
// texts stored once per distinct shared string.
// Cells FreeXL leaves empty are taken from `skipped` when it has them.
class CellReader {
public:
    using Skipped = std::map<std::pair<std::uint32_t, std::uint32_t>, CellValue>;
    CellReader(const void* handle, Skipped skipped) : handle_(handle), skipped_(std::move(skipped)) {}

    /// The value of cell (row, col), 0-based.
    CellValue read(std::uint32_t row, std::uint32_t col) const {
        const FreeXL_CellValue v = fetch(row, col);
        return v.type == FREEXL_CELL_NULL ? from_skipped(row, col) : convert(v);
    }

    /// The extent of the cells that hold something, within the declared one.
    std::pair<std::uint32_t, std::uint32_t> used_extent(std::uint32_t rows, std::uint32_t columns) const {
        std::uint32_t used_rows = 0, used_columns = 0;
        auto take = [&](std::uint32_t r, std::uint32_t c) {
            used_rows = std::max(used_rows, r + 1);
            used_columns = std::max(used_columns, c + 1);
        };
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < columns; ++c)
                if (fetch(r, c).type != FREEXL_CELL_NULL) take(r, c);
        for (const auto& [at, value] : skipped_)
            if (at.first < rows && at.second < columns) take(at.first, at.second);
        return {used_rows, used_columns};
    }

    /// Puts cell (row, col) of the sheet into `table` at (row - 1, col),
    /// sharing the pool entry of a shared string already seen.
    void put(SheetTable& table, std::uint32_t row, std::uint32_t col) {
        const FreeXL_CellValue v = fetch(row, col);
        const std::size_t r = row - 1;
        if (v.type == FREEXL_CELL_SST_TEXT && v.value.text_value) {
            // FreeXL hands out the same pointer for every use of one shared string.
            auto [it, inserted] = shared_.try_emplace(v.value.text_value, 0);
            if (inserted) it->second = table.strings().add(v.value.text_value);
            table.set_text_id(r, col, it->second);
            return;
        }
        const CellValue value = v.type == FREEXL_CELL_NULL ? from_skipped(row, col) : convert(v);
        if (kind_of(value) != CellKind::Empty) table.set(r, col, value);
    }

private:
    CellValue from_skipped(std::uint32_t row, std::uint32_t col) const {
        const auto it = skipped_.find({row, col});
        return it == skipped_.end() ? CellValue{Empty{}} : it->second;
    }

    FreeXL_CellValue fetch(std::uint32_t row, std::uint32_t col) const {
        FreeXL_CellValue v{};
        XlsHandle::check(freexl_get_cell_value(handle_, row, static_cast<unsigned short>(col), &v));
        return v;
    }

    static CellValue convert(const FreeXL_CellValue& v) {
        switch (v.type) {
            case FREEXL_CELL_INT: return static_cast<std::int64_t>(v.value.int_value);
            case FREEXL_CELL_DOUBLE: return number(v.value.double_value);
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: return std::string(v.value.text_value ? v.value.text_value : "");
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                // Kept as its text when it is not a date FreeXL could format, so nothing is lost.
                DateTime dt;
                if (v.value.text_value && parse_iso_datetime(v.value.text_value, dt)) return dt;
                return std::string(v.value.text_value ? v.value.text_value : "");
            }
            default: return Empty{};
        }
    }

    static CellValue number(double d) {
        if (std::isnan(d)) return Empty{};
        if (std::floor(d) == d && std::fabs(d) < kTwoPow53) return static_cast<std::int64_t>(d);
        return d;
    }

    const void* handle_;
    Skipped skipped_;
    std::unordered_map<const char*, StringPool::Id> shared_;
};

}  // namespace

std::vector<std::string> list_xls_sheets(const std::string& path) {
    check_before_loading(path);
    const XlsHandle info(path, XlsHandle::Mode::Info);
    std::vector<std::string> names;
    const unsigned int count = info.sheet_count();
    names.reserve(count);
    for (unsigned int i = 0; i < count; ++i) names.push_back(info.sheet_name(i));
    return names;
}

SheetTable read_xls_sheet(const std::string& path, const std::string& sheet_name) {
    const auto stream = check_before_loading(path);
    const XlsHandle xls(path, XlsHandle::Mode::Cells);
    const unsigned int index = find_sheet(xls, sheet_name);
    const auto [rows, columns] = xls.select(index);
    CellReader cells(xls.get(), stream ? biff_cells_freexl_skips(*stream, index) : CellReader::Skipped{});

    // The table spans A1 to the last cell that holds something: the declared
    // dimensions often include formatted but empty rows and columns.
    const auto [used_rows, used_columns] = cells.used_extent(rows, columns);

    SheetTable table;
    if (used_rows == 0) return table;
    std::vector<CellValue> header;
    header.reserve(used_columns);
    for (std::uint32_t c = 0; c < used_columns; ++c) header.push_back(cells.read(0, c));
    for (auto& label : header_labels(header)) table.add_column(std::move(label));

    table.reserve_rows(used_rows - 1);
    for (std::uint32_t r = 1; r < used_rows; ++r) {
        table.append_row();
        for (std::uint32_t c = 0; c < used_columns; ++c) cells.put(table, r, c);
    }
    table.shrink_to_fit();
    return table;
}

}  // namespace brelvo
