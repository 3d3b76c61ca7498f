/*
 * Checks the form before a preview or a run and guards the output path of a run. _validate runs
 * the basic checks in a fixed order, throwing the first failure's ValidationError, and only then
 * checks the second and third key columns, when both tables are known to exist.
 * check_output_not_source compares the output with each source as files: same_file first asks the
 * file system whether both name the same file and otherwise compares their resolved spellings.
 */
#include "compare/validation.hpp"

#include <filesystem>
#include <system_error>

#include "compare/white_space.hpp"
#include "workbook/failure.hpp"
#include "workbook/platform/native_path.hpp"

namespace brelvo {
namespace fs = std::filesystem;
namespace {

bool has_label(const SheetTable& table, const std::string& label) { return table.column_index(label).has_value(); }

// The file a path names, as far as it can be resolved: symbolic links and
// "." / ".." of the existing part are resolved, the rest is normalised.
fs::path resolved(const fs::path& p) {
    // weakly_canonical resolves the existing prefix and normalises the rest; if it fails, an
    // absolute, lexically normalised path is used, and if that also fails, only the lexical normal
    // form of the path as given.
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    if (!ec) return r;
    r = fs::absolute(p, ec);
    return ec ? p.lexically_normal() : r.lexically_normal();
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // When equivalent returns false or reports an error, for example because the output is not
    // created yet, the resolved spellings are compared, so "./a.xlsx" and "a.xlsx" still match.
    if (fs::equivalent(a, b, ec) && !ec) return true;  // both exist: same inode (hard links included)
    return resolved(a) == resolved(b);
}

// The further key columns of one file: its second and third fields.
struct FurtherKeys {
    const std::string& second;
    const std::string& third;
    // Counts the first column plus each set further field: second "B" with third "" gives 2.
    std::size_t key_columns() const { return 1 + !names_no_column(second) + !names_no_column(third); }
};

void check_further_key_columns(const ValidationInput& form) {
    const FurtherKeys keys[] = {{form.column1_name_2, form.column1_name_3}, {form.column2_name_2, form.column2_name_3}};
    const SheetTable* tables[] = {form.df1, form.df2};
    // Existence is checked for every set field of both files before any ordering check, with i + 1
    // giving 1 for the second field and 2 for the third.
    for (int n = 1; n <= 2; ++n) {
        const FurtherKeys& k = keys[n - 1];
        const std::string* fields[] = {&k.second, &k.third};
        for (std::size_t i = 0; i < 2; ++i) {
            if (!names_no_column(*fields[i]) && !has_label(*tables[n - 1], *fields[i])) {
                throw ValidationError(missing_key_column_message(n, i + 1));
            }
        }
    }
    for (int n = 1; n <= 2; ++n) {
        const FurtherKeys& k = keys[n - 1];
        // A third column chosen while the second is empty is refused even when its label exists.
        if (names_no_column(k.second) && !names_no_column(k.third)) {
            throw ValidationError(second_key_column_first_message(n));
        }
    }
    // File 1 keyed on A + B (2 columns) against file 2 keyed on A alone (1) fails here.
    if (keys[0].key_columns() != keys[1].key_columns()) {
        throw ValidationError(kDifferentKeyCountsMessage);
    }
}

}  // namespace

// The null checks come first because has_label dereferences the tables, and the further key
// columns come last because check_further_key_columns dereferences both.
void _validate(const ValidationInput& form) {
    if (!form.df1) throw ValidationError(load_file_message(1));
    if (!form.df2) throw ValidationError(load_file_message(2));
    if (form.column1_name.empty()) throw ValidationError(choose_column_message(1));
    if (form.column2_name.empty()) throw ValidationError(choose_column_message(2));
    if (!has_label(*form.df1, form.column1_name)) {
        throw ValidationError(missing_column_message(1));
    }
    if (!has_label(*form.df2, form.column2_name)) {
        throw ValidationError(missing_column_message(2));
    }
    if (trim_white_space(form.output_path).empty()) {
        throw ValidationError(kChooseOutputPathMessage);
    }
    check_further_key_columns(form);
}

void check_output_not_source(const std::string& output_path, const std::string& source_path1,
                             const std::string& source_path2) {
    // The output is trimmed before conversion; an output empty after trimming returns without
    // comparing anything.
    const fs::path output = native_path(trim_white_space(output_path));
    if (output.empty()) return;
    const std::string* sources[] = {&source_path1, &source_path2};
    for (int n = 1; n <= 2; ++n) {
        const std::string_view source = trim_white_space(*sources[n - 1]);
        // A source whose path is empty after trimming is skipped, so no match is reported against
        // it.
        if (source.empty()) continue;
        if (same_file(output, native_path(source))) {
            throw ValidationError(output_is_source_message(n));
        }
    }
}

}  // namespace brelvo
