#pragma once
// One fuzz input as an OpenDocument spreadsheet held in memory: a zip
// package as it is, or (any input that does not start like a zip) the
// content part of a correct package around it, so that mutations reach the
// XML itself rather than failing the part's checksum. Its sheets are listed
// and each one read through the package and the .ods reader directly (no
// file in between, so the fuzzer runs fast), through both reading paths,
// which must agree. A WorkbookError is an expected outcome; anything else
// escaping is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "drivers/same_number_formats.hpp"
#include "drivers/stored_zip.hpp"
#include "workbook/cells/cell_text.hpp"
#include "workbook/failure.hpp"
#include "workbook/ods/ods_package.hpp"
#include "workbook/ods/ods_reader.hpp"
#include "workbook/package/zip_package.hpp"

namespace brelvo::fuzz {

/// Cells one input's table may claim: a few bytes of repeat counts fill a
/// table up to this bound, read twice under the sanitizers, so it is kept
/// low enough for an input to take milliseconds (the reader's own bound is
/// far higher; the refusal is the same).
inline constexpr std::size_t kFuzzMaxOdsCells = 250'000;

/// Reads sheet `name` through the fast path and the general one and aborts
/// when they disagree (on a value or a number format); gives the table, or throws the WorkbookError both gave.
inline SheetTable read_ods_sheet_both_ways(const ZipPackage& package, const std::string& name) {
    auto read = [&](bool fast, std::string& failure) -> std::optional<SheetTable> {
        try {
            return read_ods_sheet(package, name, kFuzzMaxOdsCells, fast);
        } catch (const WorkbookError& e) {
            failure = e.what();
            return std::nullopt;
        }
    };
    std::string fast_failure, general_failure;
    std::optional<SheetTable> fast = read(true, fast_failure);
    const std::optional<SheetTable> general = read(false, general_failure);
    if (fast.has_value() != general.has_value() || fast_failure != general_failure) std::abort();
    if (!fast) throw WorkbookError(fast_failure);
    if (!(*fast == *general) || !same_number_formats(*fast, *general)) std::abort();
    return std::move(*fast);
}

/// A stored package holding `content` as its content part.
inline std::string ods_around_content(std::string content) {
    return stored_zip({{"mimetype", std::string(kOdsMediaType)},
                       {"content.xml", std::move(content)},
                       {"META-INF/manifest.xml",
                        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
                        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
                        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"}});
}

inline void run_ods_package_input(const std::uint8_t* data, std::size_t size) {
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    const std::string wrapped = zip ? std::string() : ods_around_content(std::string(reinterpret_cast<const char*>(data), size));
    if (!zip) {
        data = reinterpret_cast<const std::uint8_t*>(wrapped.data());
        size = wrapped.size();
    }
    try {
        const ZipPackage package = ZipPackage::open_memory(data, size);
        if (!is_opendocument_package(package)) return;
        const auto names = list_ods_sheets(package);
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            try {
                const SheetTable table = read_ods_sheet_both_ways(package, names[i]);
                // Labels must be unique: the column drop-down selects by label.
                for (std::size_t a = 0; a < table.column_count(); ++a)
                    if (table.column_index(table.label(a)) != a) std::abort();
                // Every cell reads back as text, as keys are made: a text id
                // outside the pool is caught here by the sanitizers.
                std::string text;
                for (std::size_t c = 0; c < table.column_count(); ++c)
                    for (std::size_t r = 0; r < table.row_count(); ++r) {
                        text.clear();
                        append_cell_text(table, r, c, text);
                    }
            } catch (const WorkbookError&) {
            }
        }
    } catch (const WorkbookError&) {
    }
}

}  // namespace brelvo::fuzz
