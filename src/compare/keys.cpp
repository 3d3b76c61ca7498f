#include "compare/keys.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "compare/compare_messages.hpp"
#include "compare/validation.hpp"
#include "compare/white_space.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/cells/utf8.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

// Effort bounds of one match. A key pattern needs a few hundred steps per
// key; a runaway one (nested quantifiers such as (a+)+$) needs exponentially
// many and is stopped within milliseconds by these bounds.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

std::string pcre2_message(int code) {
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(code, buf, sizeof buf);
    if (n < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// Number of characters before byte `offset` of a UTF-8 text (what a user
// counts when looking at the pattern).
std::size_t char_offset(std::string_view text, std::size_t offset) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
    }
    return chars;
}

void ascii_lower(std::string& s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
}
void ascii_upper(std::string& s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
}

// ICU's full case mapping with the root locale (no language-specific rules),
// opened on first use: keys that are pure ASCII never need it.
class CaseMapper {
public:
    ~CaseMapper() {
        if (map_) ucasemap_close(map_);
    }
    void to_lower(std::string& key) { map(key, false); }
    void to_upper(std::string& key) { map(key, true); }

private:
    void map(std::string& key, bool upper) {
        if (is_ascii(key)) {
            upper ? ascii_upper(key) : ascii_lower(key);
            return;
        }
        if (!map_) open();
        const auto length = static_cast<std::int32_t>(key.size());
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (out_.size() < key.size() * 3 + 16) out_.resize(key.size() * 3 + 16);
            UErrorCode err = U_ZERO_ERROR;
            const std::int32_t n =
                upper ? ucasemap_utf8ToUpper(map_, out_.data(), static_cast<std::int32_t>(out_.size()), key.data(), length, &err)
                      : ucasemap_utf8ToLower(map_, out_.data(), static_cast<std::int32_t>(out_.size()), key.data(), length, &err);
            if (err == U_BUFFER_OVERFLOW_ERROR) {
                out_.resize(static_cast<std::size_t>(n) + 16);
                continue;
            }
            // ICU copies ill-formed UTF-8 through unchanged; any other error
            // leaves the key as it was rather than losing it.
            if (U_SUCCESS(err)) key.assign(out_.data(), static_cast<std::size_t>(n));
            return;
        }
    }
    void open() {
        UErrorCode err = U_ZERO_ERROR;
        map_ = ucasemap_open("", 0, &err);
        if (U_FAILURE(err)) throw Failure(std::string("ICU: ") + u_errorName(err));
    }

    UCaseMap* map_ = nullptr;
    std::vector<char> out_;
};

// The compiled pattern of one file with everything one substitution needs,
// created once per derivation and reused for every key.
class Substitution {
public:
    Substitution(const KeyOptions& options, int file_num) : file_num_(file_num), repl_(options.regex_repl) {
        if (options.regex_pattern.empty()) {
            throw RuleError(regex_without_pattern_message(file_num));
        }
        int code = 0;
        PCRE2_SIZE offset = 0;
        // MATCH_INVALID_UTF: a cell text that is not valid UTF-8 is matched
        // safely (its bad bytes simply never match) instead of being refused.
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(options.regex_pattern.data()),
                                  options.regex_pattern.size(), PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &code,
                                  &offset, nullptr));
        if (!code_) {
            throw RuleError(invalid_regex_message(file_num, pcre2_message(code) + " at offset " +
                                                                std::to_string(char_offset(options.regex_pattern, offset))));
        }
        pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);  // when JIT is unavailable the interpreter serves
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        context_.reset(pcre2_match_context_create(nullptr));
        jit_stack_.reset(pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr));
        if (!data_ || !context_ || !jit_stack_) throw std::bad_alloc();
        pcre2_set_match_limit(context_.get(), kMatchLimit);
        pcre2_set_depth_limit(context_.get(), kDepthLimit);
        pcre2_set_heap_limit(context_.get(), kHeapLimitKiB);
        pcre2_jit_stack_assign(context_.get(), nullptr, jit_stack_.get());
        out_.resize(256);
    }

    /// Replaces every match in `key` (the key of data row `row`, from 0).
    void apply(std::string& key, std::size_t row) {
        constexpr std::uint32_t flags =
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
        for (;;) {
            PCRE2_SIZE out_length = out_.size();
            const int rc = pcre2_substitute(code_.get(), reinterpret_cast<PCRE2_SPTR>(key.data()), key.size(), 0, flags,
                                            data_.get(), context_.get(), reinterpret_cast<PCRE2_SPTR>(repl_.data()),
                                            repl_.size(), out_.data(), &out_length);
            if (rc == PCRE2_ERROR_NOMEMORY && out_length > out_.size()) {
                out_.resize(out_length);
                continue;
            }
            if (rc < 0) fail(rc, row);
            if (rc > 0) key.assign(reinterpret_cast<const char*>(out_.data()), out_length);
            return;
        }
    }

private:
    [[noreturn]] void fail(int rc, std::size_t row) const {
        switch (rc) {
            case PCRE2_ERROR_MATCHLIMIT:
            case PCRE2_ERROR_DEPTHLIMIT:
            case PCRE2_ERROR_HEAPLIMIT:
            case PCRE2_ERROR_JIT_STACKLIMIT:
                throw RuleError(regex_too_costly_message(file_num_, row + 1));
            default:
                throw RuleError(pcre2_message(rc));
        }
    }

    struct CodeFree {
        void operator()(pcre2_code* p) const { pcre2_code_free(p); }
    };
    struct DataFree {
        void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
    };
    struct ContextFree {
        void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
    };
    struct JitStackFree {
        void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
    };

    int file_num_;
    std::string repl_;
    std::unique_ptr<pcre2_code, CodeFree> code_;
    std::unique_ptr<pcre2_match_data, DataFree> data_;
    std::unique_ptr<pcre2_match_context, ContextFree> context_;
    std::unique_ptr<pcre2_jit_stack, JitStackFree> jit_stack_;
    std::vector<PCRE2_UCHAR> out_;
};

// Steps 2 to 5 of the chain on one key (everything before the substitution).
class KeyRules {
public:
    KeyRules(const KeyOptions& o, bool case_insensitive)
        : strip_(o.strip_spaces),
          remove_spaces_(o.remove_internal_spaces),
          lower_(o.lowercase || (case_insensitive && !o.lowercase && !o.uppercase)),
          upper_(o.uppercase) {}

    void apply(std::string& key) {
        if (strip_) {
            const std::string_view t = trim_white_space(key);
            if (t.size() != key.size()) key.assign(t.data(), t.size());  // assign copes with an overlapping source
        }
        if (remove_spaces_) remove_white_space(key);
        if (lower_ && upper_) {
            // Lower then upper, as the two steps run in that order; for ASCII
            // the upper case alone gives the same.
            if (!is_ascii(key)) case_.to_lower(key);
            case_.to_upper(key);
        } else if (lower_) {
            case_.to_lower(key);
        } else if (upper_) {
            case_.to_upper(key);
        }
    }

private:
    bool strip_, remove_spaces_, lower_, upper_;
    CaseMapper case_;
};

// How often the part separator occurs in `text`, overlapping occurrences
// counted ("a | | b" holds two).
std::size_t separators_in(std::string_view text) {
    static_assert(kKeyPartSeparator == " | ", "the scan below looks for a '|' between two spaces");
    std::size_t count = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p != end;) {
        p = static_cast<const char*>(std::memchr(p, '|', static_cast<std::size_t>(end - p)));
        if (!p) break;
        if (p > begin && p + 1 < end && p[-1] == ' ' && p[1] == ' ') ++count;
        ++p;
    }
    return count;
}

}  // namespace

// ---- the key column --------------------------------------------------------------

void KeyColumn::push_back(std::string_view key) {
    if (parts_ != 1) throw std::logic_error("KeyColumn: a key of several parts needs its parts");
    keys_.add(key);
}

void KeyColumn::push_back_parts(const std::string* parts) {
    if (parts_ == 1) {
        keys_.add(parts[0]);
        return;
    }
    joined_.clear();
    std::uint32_t ends[kMaxKeyColumns];
    for (std::size_t i = 0; i < parts_; ++i) {
        if (i > 0) joined_ += kKeyPartSeparator;
        joined_ += parts[i];
        ends[i] = static_cast<std::uint32_t>(joined_.size());
    }
    // The text tells the parts apart when its only separators are those
    // placed between the parts; otherwise the ends are kept beside it.
    if (separators_in(joined_) != parts_ - 1) {
        untold_rows_.push_back(static_cast<std::uint32_t>(keys_.size()));
        untold_part_ends_.insert(untold_part_ends_.end(), ends, ends + parts_ - 1);
    }
    keys_.add(joined_);
}

const std::uint32_t* KeyColumn::part_ends(std::size_t row) const {
    const auto it = std::lower_bound(untold_rows_.begin(), untold_rows_.end(), row);
    if (it == untold_rows_.end() || *it != row) return nullptr;
    return untold_part_ends_.data() + static_cast<std::size_t>(it - untold_rows_.begin()) * (parts_ - 1);
}

bool KeyColumn::same_key(std::size_t row, const KeyColumn& other, std::size_t other_row) const {
    if ((*this)[row] != other[other_row]) return false;
    if (untold_rows_.empty() && other.untold_rows_.empty()) return true;
    // Equal texts hold the separator equally often, so either both tell
    // their parts apart or both keep their ends.
    const std::uint32_t* mine = part_ends(row);
    const std::uint32_t* theirs = other.part_ends(other_row);
    if (!mine || !theirs) return mine == theirs;
    return parts_ == other.parts_ && std::equal(mine, mine + parts_ - 1, theirs);
}

bool KeyColumn::is_shown_as(std::size_t row, std::string_view text) const {
    return (*this)[row] == text && (untold_rows_.empty() || !part_ends(row));
}

std::size_t KeyColumn::memory_bytes() const {
    return keys_.memory_bytes() + (untold_rows_.size() + untold_part_ends_.size()) * sizeof(std::uint32_t);
}

// ---- derivation ---------------------------------------------------------------------

std::string _normalize_value(const CellValue& value) { return cell_text(value); }

void _normalize_cell(const TableView& table, std::size_t row, std::size_t col, std::string& out) {
    append_cell_text(table, row, col, out);
}

KeyColumn _transform_series(const TableView& table, std::size_t col, int file_num, const KeyOptions& options,
                            bool case_insensitive) {
    // The pattern is checked before any key is derived, so an empty or
    // invalid one fails even for a sheet without rows.
    std::optional<Substitution> substitution;
    if (options.regex_enabled) substitution.emplace(options, file_num);
    KeyRules rules(options, case_insensitive);

    const std::size_t rows = table.row_count();
    KeyColumn keys;
    keys.reserve(rows, rows * 12);
    std::string key;
    for (std::size_t row = 0; row < rows; ++row) {
        key.clear();
        append_cell_text(table, row, col, key);
        rules.apply(key);
        if (substitution) substitution->apply(key, row);
        keys.push_back(key);
    }
    return keys;
}

KeyColumn _transform_series(const TableView& table, const std::vector<std::size_t>& cols, int file_num,
                            const KeyOptions& options, bool case_insensitive) {
    if (cols.empty() || cols.size() > kMaxKeyColumns) {
        throw std::invalid_argument("_transform_series: one to three key columns");
    }
    if (cols.size() == 1) return _transform_series(table, cols.front(), file_num, options, case_insensitive);
    std::optional<Substitution> substitution;
    if (options.regex_enabled) substitution.emplace(options, file_num);
    KeyRules rules(options, case_insensitive);

    const std::size_t rows = table.row_count();
    KeyColumn keys(cols.size());
    keys.reserve(rows, rows * 16 * cols.size());
    std::string parts[kMaxKeyColumns];
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t p = 0; p < cols.size(); ++p) {
            std::string& part = parts[p];
            part.clear();
            append_cell_text(table, row, cols[p], part);
            rules.apply(part);
            if (substitution) substitution->apply(part, row);
        }
        keys.push_back_parts(parts);
    }
    return keys;
}

KeyColumn derive_keys(const SheetTable& table, const KeyLabels& columns, int file_num, const KeyOptions& options,
                      bool case_insensitive) {
    std::vector<std::size_t> cols;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto col = table.column_index(columns[i]);
        if (!col) throw ValidationError(missing_key_column_message(file_num, i));
        cols.push_back(*col);
    }
    return _transform_series(table, cols, file_num, options, case_insensitive);
}

}  // namespace brelvo
