#pragma once
// One fuzz input for key derivation: the options of one file (every flag,
// the file number, the pattern and the replacement) and a column of cells of
// every kind, decoded from the bytes; the keys are derived twice and must
// come out the same. A rule failure (empty, invalid or runaway pattern, bad
// replacement) is an expected outcome; anything else escaping is a fault.

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "compare/keys.hpp"
#include "drivers/fuzz_bytes.hpp"
#include "workbook/failure.hpp"

namespace brelvo::fuzz {

/// Builds the options and the one-column table that `data` describes.
inline void decode_keys_input(const std::uint8_t* data, std::size_t size, KeyOptions& options,
                              bool& case_insensitive, int& file_num, SheetTable& table) {
    FuzzBytes in(data, size);
    const std::uint8_t flags = in.byte();
    options.strip_spaces = flags & 1;
    options.lowercase = flags & 2;
    options.uppercase = flags & 4;
    options.remove_internal_spaces = flags & 8;
    options.regex_enabled = flags & 16;
    case_insensitive = flags & 32;
    file_num = (flags & 64) ? 2 : 1;
    options.regex_pattern = in.text(512);
    options.regex_repl = in.text(512);

    table.add_column("Codice");
    // A cell is a kind byte and its value; texts may be long (a worksheet
    // cell holds up to 32,767 characters).
    while (!in.empty() && table.row_count() < 4096) {
        const std::size_t row = table.append_row();
        switch (in.byte() % 6) {
            case 0: break;  // empty
            case 1: table.set_text(row, 0, in.text(40'000)); break;
            case 2: table.set_whole(row, 0, static_cast<std::int64_t>(in.bits64())); break;
            case 3: table.set_decimal(row, 0, std::bit_cast<double>(in.bits64())); break;
            case 4: table.set_datetime(row, 0, DateTime{std::bit_cast<double>(in.bits64())}); break;
            case 5: table.set_boolean(row, 0, in.byte() & 1); break;
        }
    }
}

/// Runs one input; aborts on a result that differs between two derivations.
inline void run_keys_input(const std::uint8_t* data, std::size_t size) {
    KeyOptions options;
    bool case_insensitive = false;
    int file_num = 1;
    SheetTable table;
    decode_keys_input(data, size, options, case_insensitive, file_num, table);
    try {
        const KeyColumn first = _transform_series(table, 0, file_num, options, case_insensitive);
        const KeyColumn second = derive_keys(table, "Codice", file_num, options, case_insensitive);
        if (first.size() != table.row_count() || second.size() != first.size()) std::abort();
        for (std::size_t i = 0; i < first.size(); ++i)
            if (first[i] != second[i]) std::abort();
    } catch (const RuleError&) {
    }
}

}  // namespace brelvo::fuzz
