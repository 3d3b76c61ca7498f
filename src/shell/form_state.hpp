#pragma once
// The form state: every choice of the window is one Tcl variable in the
// namespace ::brelvo, named exactly as the field, bound to its widget with
// -variable / -textvariable. The fields are described by typed constants so
// that a text field cannot be read as a boolean or the other way round.

#include <tcl.h>

#include <array>
#include <string>
#include <string_view>

namespace brelvo {

/// A text field of the form and its initial value.
struct TextField {
    std::string_view name;
    std::string_view initial;
};

/// A boolean field of the form (a check box) and its initial value.
struct BoolField {
    std::string_view name;
    bool initial;
};

namespace field {

inline constexpr TextField file1_path{"file1_path", ""};
inline constexpr TextField file2_path{"file2_path", ""};
inline constexpr TextField sheet1_name{"sheet1_name", ""};
inline constexpr TextField sheet2_name{"sheet2_name", ""};
inline constexpr TextField column1_name{"column1_name", ""};
inline constexpr TextField column2_name{"column2_name", ""};
// The further key columns of each file: "" (or "(nessuna)") chooses none.
inline constexpr TextField column1_name_2{"column1_name_2", ""};
inline constexpr TextField column1_name_3{"column1_name_3", ""};
inline constexpr TextField column2_name_2{"column2_name_2", ""};
inline constexpr TextField column2_name_3{"column2_name_3", ""};
inline constexpr TextField output_path{"output_path", ""};
inline constexpr TextField compare_mode{"compare_mode", "equal"};
inline constexpr TextField output_mode{"output_mode", "matched_file1"};
inline constexpr TextField join_mode{"join_mode", "left"};
inline constexpr BoolField case_insensitive{"case_insensitive", true};
inline constexpr BoolField strip_spaces_1{"strip_spaces_1", true};
inline constexpr BoolField strip_spaces_2{"strip_spaces_2", true};
inline constexpr BoolField lowercase_1{"lowercase_1", false};
inline constexpr BoolField lowercase_2{"lowercase_2", false};
inline constexpr BoolField uppercase_1{"uppercase_1", false};
inline constexpr BoolField uppercase_2{"uppercase_2", false};
inline constexpr BoolField remove_internal_spaces_1{"remove_internal_spaces_1", false};
inline constexpr BoolField remove_internal_spaces_2{"remove_internal_spaces_2", false};
inline constexpr BoolField regex_enabled_1{"regex_enabled_1", false};
inline constexpr BoolField regex_enabled_2{"regex_enabled_2", false};
inline constexpr TextField regex_pattern_1{"regex_pattern_1", ""};
inline constexpr TextField regex_pattern_2{"regex_pattern_2", ""};
inline constexpr TextField regex_repl_1{"regex_repl_1", ""};
inline constexpr TextField regex_repl_2{"regex_repl_2", ""};
inline constexpr TextField status_var{"status_var", "Seleziona i due file Excel per iniziare."};

// The per-file fields of file n (1 or 2; any other number picks file 2).
constexpr TextField file_path(int n) { return n == 1 ? file1_path : file2_path; }
constexpr TextField sheet_name(int n) { return n == 1 ? sheet1_name : sheet2_name; }
constexpr TextField column_name(int n) { return n == 1 ? column1_name : column2_name; }
constexpr TextField second_column_name(int n) { return n == 1 ? column1_name_2 : column2_name_2; }
constexpr TextField third_column_name(int n) { return n == 1 ? column1_name_3 : column2_name_3; }
constexpr BoolField strip_spaces(int n) { return n == 1 ? strip_spaces_1 : strip_spaces_2; }
constexpr BoolField lowercase(int n) { return n == 1 ? lowercase_1 : lowercase_2; }
constexpr BoolField uppercase(int n) { return n == 1 ? uppercase_1 : uppercase_2; }
constexpr BoolField remove_internal_spaces(int n) { return n == 1 ? remove_internal_spaces_1 : remove_internal_spaces_2; }
constexpr BoolField regex_enabled(int n) { return n == 1 ? regex_enabled_1 : regex_enabled_2; }
constexpr TextField regex_pattern(int n) { return n == 1 ? regex_pattern_1 : regex_pattern_2; }
constexpr TextField regex_repl(int n) { return n == 1 ? regex_repl_1 : regex_repl_2; }

/// Every text field, in the order of the form.
inline constexpr std::array all_text{file1_path,      file2_path,      sheet1_name,    sheet2_name,    column1_name,
                                     column2_name,    column1_name_2,  column1_name_3, column2_name_2, column2_name_3,
                                     output_path,     compare_mode,    output_mode,    join_mode,      regex_pattern_1,
                                     regex_pattern_2, regex_repl_1,    regex_repl_2,   status_var};
/// Every boolean field, in the order of the form.
inline constexpr std::array all_bool{case_insensitive,         strip_spaces_1,           strip_spaces_2,
                                     lowercase_1,              lowercase_2,              uppercase_1,
                                     uppercase_2,              remove_internal_spaces_1, remove_internal_spaces_2,
                                     regex_enabled_1,          regex_enabled_2};

}  // namespace field

/// Typed access to the form's Tcl variables of one interpreter.
class FormState {
public:
    /// The namespace holding the variables.
    static constexpr std::string_view ns = "::brelvo";

    explicit FormState(Tcl_Interp* interp) : interp_(interp) {}

    /// Creates the namespace and every field with its initial value.
    void create_fields();

    /// The fully qualified variable name of a field, for -variable options.
    static std::string var_name(TextField f) { return qualified(f.name); }
    static std::string var_name(BoolField f) { return qualified(f.name); }

    /// Reads and writes a field (UTF-8 texts). Throw Failure with Tcl's
    /// message when the variable cannot be read or written (or a boolean
    /// field holds no boolean).
    std::string get_text(TextField f) const;
    void set_text(TextField f, std::string_view value);
    bool get_bool(BoolField f) const;
    void set_bool(BoolField f, bool value);

private:
    static std::string qualified(std::string_view name) { return std::string(ns) + "::" + std::string(name); }
    Tcl_Obj* read(std::string_view name) const;
    void write(std::string_view name, Tcl_Obj* value);

    Tcl_Interp* interp_;
};

}  // namespace brelvo
