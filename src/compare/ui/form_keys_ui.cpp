// The bridge between the form and the key and validation logic: reads the
// fields at the moment of the call and hands them to the core functions.

#include "compare/validation.hpp"
#include "shell/app.hpp"

namespace brelvo {

// Builds a fresh KeyOptions from the fields of file `file_num`, reading each field at the moment
// of the call, so a change made in the form between two calls is seen by the second.
KeyOptions ExcelComparatorApp::_key_options(int file_num) const {
    KeyOptions options;
    options.strip_spaces = get_bool(field::strip_spaces(file_num));
    options.lowercase = get_bool(field::lowercase(file_num));
    options.uppercase = get_bool(field::uppercase(file_num));
    options.remove_internal_spaces = get_bool(field::remove_internal_spaces(file_num));
    options.regex_enabled = get_bool(field::regex_enabled(file_num));
    options.regex_pattern = get_text(field::regex_pattern(file_num));
    options.regex_repl = get_text(field::regex_repl(file_num));
    return options;
}

// The three raw fields go to KeyLabels::from_fields, which decides which of the second and third
// fields choose a column.
KeyLabels ExcelComparatorApp::_key_labels(int file_num) const {
    return KeyLabels::from_fields(get_text(field::column_name(file_num)), get_text(field::second_column_name(file_num)),
                                  get_text(field::third_column_name(file_num)));
}

// Reads that file's options and the shared case_insensitive flag now and forwards to the free
// function, so it throws the same RuleError messages.
KeyColumn ExcelComparatorApp::_transform_series(const TableView& table, std::size_t col, int file_num) const {
    return brelvo::_transform_series(table, col, file_num, _key_options(file_num), get_bool(field::case_insensitive));
}

// Copies the form into a ValidationInput; table(n) is passed as it is, so a file not yet loaded
// reaches the validation as a null table and is reported there as the first failure.
void ExcelComparatorApp::_validate() const {
    ValidationInput input;
    input.df1 = table(1);
    input.df2 = table(2);
    input.column1_name = get_text(field::column1_name);
    input.column2_name = get_text(field::column2_name);
    input.output_path = get_text(field::output_path);
    input.column1_name_2 = get_text(field::column1_name_2);
    input.column1_name_3 = get_text(field::column1_name_3);
    input.column2_name_2 = get_text(field::column2_name_2);
    input.column2_name_3 = get_text(field::column2_name_3);
    brelvo::_validate(input);
}

}  // namespace brelvo
