#pragma once
// The application: one object that owns the window's widgets, the form
// state, the two loaded tables and every handler of the window's events.
// The builders and handlers of each window section live in that section's
// source file; this header declares them all.

#include <tcl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/key_labels.hpp"
#include "compare/keys.hpp"
#include "shell/dialogs.hpp"
#include "shell/form_state.hpp"
#include "shell/tcl_call.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/table/table_view.hpp"

namespace brelvo {

/// The application name: window title, heading, title of the message boxes
/// and first line of the credits.
inline constexpr const char* APP_NAME = "Brelvo Excel Comparator";

class ExcelComparatorApp {
public:
    // Widget paths, fixed so that handlers and tests can address them.
    static constexpr const char* main_frame = ".main";
    /// The canvas that shows the main frame, and its scroll bar, shown only
    /// when the window is too short for the whole content.
    static constexpr const char* content_canvas = ".content";
    static constexpr const char* content_scrollbar = ".content_scroll";
    static constexpr const char* heading_label = ".main.heading";
    static constexpr const char* subtitle_label = ".main.subtitle";
    static constexpr const char* file_section = ".main.files";
    static constexpr const char* options_section = ".main.rules";
    static constexpr const char* output_section = ".main.output";
    static constexpr const char* actions_section = ".main.actions";
    static constexpr const char* log_frame = ".main.log";
    static constexpr const char* log_text = ".main.log.text";
    static constexpr const char* status_label = ".main.status";
    static constexpr const char* sheet1_combo = ".main.files.sheet1";
    static constexpr const char* sheet2_combo = ".main.files.sheet2";
    static constexpr const char* column1_combo = ".main.files.column1";
    static constexpr const char* column2_combo = ".main.files.column2";
    /// The drop-downs of the second and third key column of each file, side
    /// by side in one frame of the row below the comparison column.
    static constexpr const char* column1_2_combo = ".main.files.more_keys1.second";
    static constexpr const char* column1_3_combo = ".main.files.more_keys1.third";
    static constexpr const char* column2_2_combo = ".main.files.more_keys2.second";
    static constexpr const char* column2_3_combo = ".main.files.more_keys2.third";
    /// Namespace of the Tcl commands that the widgets call back.
    static constexpr std::string_view command_ns = "::brelvo::ui";

    /// Builds the application on the main window "." of `root` (an
    /// interpreter with Tk loaded). `dialogs` opens the file dialogs and
    /// message boxes and must outlive the application.
    ExcelComparatorApp(Tcl_Interp* root, Dialogs& dialogs);
    ~ExcelComparatorApp();
    ExcelComparatorApp(const ExcelComparatorApp&) = delete;
    ExcelComparatorApp& operator=(const ExcelComparatorApp&) = delete;

    // ---- builders: each creates its section's widgets inside `parent` -------
    void _build_ui();
    void _build_file_section(const std::string& parent);
    void _build_options_section(const std::string& parent);
    /// The transformation panel of file `file_num`, placed in column
    /// `column_index` of the grid of `parent`.
    void _build_transform_panel(const std::string& parent, int column_index, const std::string& title, int file_num);
    void _build_output_section(const std::string& parent);
    void _build_actions_section(const std::string& parent);

    // ---- handlers: each reports its own failures --------------------------------
    void select_file(int file_num);
    /// Reads the sheet the fields name, or takes `read`, that sheet read
    /// already by the browse that chose it.
    void load_sheet(int file_num, std::optional<SheetTable> read = std::nullopt);
    void select_output_file();
    void run_comparison();
    void preview_transformed_values();
    void reset_form();
    void show_credits();

    /// Appends `message` and a line feed to the log, shows the end, puts the
    /// whole message in the status line and redraws pending idle work.
    void log(std::string_view message);

    // ---- helpers of the actions ---------------------------------------------------
    /// The keys of column `col` of `table` with the options of file
    /// `file_num` as the form holds them now. Throws RuleError / Failure.
    KeyColumn _transform_series(const TableView& table, std::size_t col, int file_num) const;
    /// The key options of file `file_num` as the form holds them now.
    KeyOptions _key_options(int file_num) const;
    /// The labels of the key columns of file `file_num` as the form holds
    /// them now: the comparison column, then the further ones that are set.
    KeyLabels _key_labels(int file_num) const;
    /// Checks the form before a preview or a run; throws ValidationError.
    void _validate() const;

    // ---- state ------------------------------------------------------------------------
    /// The loaded table of file `file_num`, or null when none is loaded.
    const SheetTable* table(int file_num) const;
    /// The workbook path the table of file `file_num` was read from ("" when
    /// none is loaded), for checks that need the source file.
    const std::string& source_path(int file_num) const { return file_num == 1 ? df1_source_path : df2_source_path; }

    // Typed access to the form fields.
    std::string get_text(TextField f) const { return form_.get_text(f); }
    void set_text(TextField f, std::string_view value) { form_.set_text(f, value); }
    bool get_bool(BoolField f) const { return form_.get_bool(f); }
    void set_bool(BoolField f, bool value) { form_.set_bool(f, value); }

    /// Calls one Tcl command with argument objects (see tcl::call).
    tcl::Obj tk(std::initializer_list<tcl::Arg> command) const { return tcl::call(root, command); }
    /// The Tcl command prefix that calls the handler `name` with `args` (a
    /// list object usable as -command).
    tcl::Obj handler_command(std::string_view name) const;
    tcl::Obj handler_command(std::string_view name, int file_num) const;

    Tcl_Interp* const root;

private:
    void _register_commands();
    void _set_window();
    void _clear_table(int file_num);
    /// After a failed read: no table for file `file_num`, and no column
    /// list, chosen column or further key column that belonged to the table
    /// it replaced.
    void _drop_loaded_sheet(int file_num);
    void _store_table(int file_num, SheetTable table, std::string source_path);
    void _show_error(const std::string& text);
    /// Lists `labels` in the drop-downs of the further key columns of file
    /// `file_num`, after the entry that chooses none, and chooses none.
    void _offer_further_key_columns(int file_num, const std::vector<std::string>& labels);

    Dialogs& dialogs_;
    FormState form_;
    tcl::CommandRegistry commands_;
    std::optional<SheetTable> df1;
    std::optional<SheetTable> df2;
    std::string df1_source_path;
    std::string df2_source_path;
};

}  // namespace brelvo
