// The file section: two workbooks, a sheet and a key column for each.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compare/white_space.hpp"
#include "shell/app.hpp"
#include "shell/busy_cursor.hpp"
#include "workbook/failure.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/ui/file_section_messages.hpp"
#include "workbook/workbook_reader.hpp"

namespace brelvo {
namespace {

std::string file_widget(const char* kind, int file_num) {
    return std::string(ExcelComparatorApp::file_section) + "." + kind + std::to_string(file_num);
}
const char* sheet_combo(int n) { return n == 1 ? ExcelComparatorApp::sheet1_combo : ExcelComparatorApp::sheet2_combo; }
const char* column_combo(int n) {
    return n == 1 ? ExcelComparatorApp::column1_combo : ExcelComparatorApp::column2_combo;
}
const char* second_column_combo(int n) {
    return n == 1 ? ExcelComparatorApp::column1_2_combo : ExcelComparatorApp::column2_2_combo;
}
const char* third_column_combo(int n) {
    return n == 1 ? ExcelComparatorApp::column1_3_combo : ExcelComparatorApp::column2_3_combo;
}

}  // namespace

void ExcelComparatorApp::_build_file_section(const std::string& parent) {
    const std::string frame = parent + ".files";
    tk({"ttk::labelframe", frame, "-text", "File e colonne"});
    tk({"pack", frame, "-fill", "x", "-pady", tcl::list({0, 10})});
    tk({"grid", "columnconfigure", frame, 1, "-weight", 1});

    auto place = [this](const std::string& widget, int row, int column, const char* sticky) {
        tk({"grid", widget, "-row", row, "-column", column, "-padx", 8, "-pady", 8, "-sticky", sticky});
    };
    for (int n : {1, 2}) {
        const int row = (n - 1) * 4;
        const std::string num = std::to_string(n);

        const std::string file_label = file_widget("file_label", n);
        tk({"ttk::label", file_label, "-text", "File Excel " + num});
        place(file_label, row, 0, "w");
        const std::string path_entry = file_widget("path", n);
        tk({"ttk::entry", path_entry, "-textvariable", FormState::var_name(field::file_path(n)), "-width", 75});
        place(path_entry, row, 1, "ew");
        const std::string browse = file_widget("browse", n);
        tk({"ttk::button", browse, "-text", "Sfoglia...", "-command", handler_command("select_file", n)});
        place(browse, row, 2, "");

        const std::string sheet_label = file_widget("sheet_label", n);
        tk({"ttk::label", sheet_label, "-text", "Foglio " + num});
        place(sheet_label, row + 1, 0, "w");
        tk({"ttk::combobox", sheet_combo(n), "-textvariable", FormState::var_name(field::sheet_name(n)), "-width", 30,
            "-state", "readonly"});
        place(sheet_combo(n), row + 1, 1, "w");
        // The binding only calls the handler with the literal file number:
        // no path or sheet name is ever part of the script.
        tk({"bind", sheet_combo(n), "<<ComboboxSelected>>", handler_command("load_sheet", n)});

        const std::string column_label = file_widget("column_label", n);
        tk({"ttk::label", column_label, "-text", "Colonna di confronto " + num});
        place(column_label, row + 2, 0, "w");
        tk({"ttk::combobox", column_combo(n), "-textvariable", FormState::var_name(field::column_name(n)), "-width",
            50, "-state", "readonly"});
        place(column_combo(n), row + 2, 1, "w");

        // The further key columns: two drop-downs side by side in one cell.
        const std::string more_label = file_widget("more_keys_label", n);
        tk({"ttk::label", more_label, "-text", "Altre colonne chiave " + num});
        place(more_label, row + 3, 0, "w");
        const std::string more = file_widget("more_keys", n);
        tk({"ttk::frame", more});
        place(more, row + 3, 1, "w");
        const std::pair<const char*, TextField> combos[] = {{second_column_combo(n), field::second_column_name(n)},
                                                            {third_column_combo(n), field::third_column_name(n)}};
        for (const auto& [combo, bound] : combos) {
            tk({"ttk::combobox", combo, "-textvariable", FormState::var_name(bound), "-width", 24, "-state",
                "readonly"});
        }
        tk({"pack", second_column_combo(n), "-side", "left", "-padx", tcl::list({0, 8})});
        tk({"pack", third_column_combo(n), "-side", "left"});
        _offer_further_key_columns(n, {});
    }
}

void ExcelComparatorApp::_offer_further_key_columns(int file_num, const std::vector<std::string>& labels) {
    std::vector<std::string> entries{std::string(kNoKeyColumn)};
    entries.insert(entries.end(), labels.begin(), labels.end());
    const tcl::Obj values = tcl::text_list(entries);
    for (const char* combo : {second_column_combo(file_num), third_column_combo(file_num)})
        tk({combo, "configure", "-values", values});
    set_text(field::second_column_name(file_num), "");
    set_text(field::third_column_name(file_num), "");
}

void ExcelComparatorApp::select_file(int file_num) {
    const std::string num = std::to_string(file_num);
    try {
        // Delimited text after the workbooks: .txt and .tsv too, the names
        // under which Excel and other programs save tab-separated text.
        const std::vector<FileFilter> filters{
            {"Excel files", {"*.xlsx", "*.xls", "*.xlsm", "*.xlsb", "*.ods", "*.csv", "*.txt", "*.tsv"}},
            {"Tutti i file", {"*.*"}}};
        const std::optional<std::string> path = dialogs_.open_file("Seleziona File Excel " + num, filters);
        if (!path) return;
        std::optional<SheetTable> first;
        {
            BusyCursor busy(root);
            // One opening of the file lists the sheets and reads the first.
            // When any of it fails, listing and reading apart tell which
            // step failed, and each is reported as its own.
            std::optional<WorkbookBrowse> browse = browse_workbook(*path);
            const std::vector<std::string> sheets = browse ? std::move(browse->sheets) : list_sheets(*path);
            if (sheets.empty()) throw Failure(kNoSheetsMessage);
            set_text(field::file_path(file_num), *path);
            tk({sheet_combo(file_num), "configure", "-values", tcl::text_list(sheets)});
            set_text(field::sheet_name(file_num), sheets.front());
            // The sheet is read from the fields, trimmed: the table read
            // already is that sheet only when trimming changes nothing.
            if (browse && trim_white_space(*path) == *path && trim_white_space(sheets.front()) == sheets.front()) {
                first = std::move(browse->first);
            }
        }
        load_sheet(file_num, std::move(first));
        log(sheets_listed_log(file_num, utf8_name(native_path(*path).filename())));
    } catch (const std::exception& e) {
        _show_error(open_failure_box(file_num, e.what()));
        log(open_failure_log(file_num, e.what()));
    }
}

void ExcelComparatorApp::load_sheet(int file_num, std::optional<SheetTable> read) {
    try {
        const std::string path(trim_white_space(get_text(field::file_path(file_num))));
        const std::string sheet(trim_white_space(get_text(field::sheet_name(file_num))));
        if (path.empty() || sheet.empty()) return;
        BusyCursor busy(root);
        SheetTable table = read ? std::move(*read) : read_sheet(path, sheet);
        const std::size_t rows = table.row_count();
        const std::size_t columns = table.column_count();
        const std::vector<std::string> labels = table.labels();
        _store_table(file_num, std::move(table), path);
        tk({column_combo(file_num), "configure", "-values", tcl::text_list(labels)});
        if (!labels.empty()) set_text(field::column_name(file_num), labels.front());
        _offer_further_key_columns(file_num, labels);
        log(sheet_read_log(file_num, sheet, rows, columns));
    } catch (const std::exception& e) {
        // The path and sheet fields already name what failed to read: the
        // earlier table no longer matches them, so a run or a preview must
        // not go on with it.
        _drop_loaded_sheet(file_num);
        _show_error(read_failure_box(file_num, e.what()));
        log(read_failure_log(file_num, e.what()));
    }
}

void ExcelComparatorApp::_drop_loaded_sheet(int file_num) {
    _clear_table(file_num);
    tk({column_combo(file_num), "configure", "-values", tcl::text_list({})});
    set_text(field::column_name(file_num), "");
    _offer_further_key_columns(file_num, {});
}

}  // namespace brelvo
