#pragma once
// OpenDocument spreadsheets built byte by byte around a content part a test
// writes itself: any rows, cells, repeat counts and paragraph markup, and
// packages of every kind the reader must tell apart (another OpenDocument
// type, no mimetype entry, an encrypted manifest, a missing content part).

#include <string>
#include <utility>
#include <vector>

#include "drivers/stored_zip.hpp"
#include "support/damaged_zip.hpp"

namespace brelvo::testing {

inline constexpr const char* kOdsNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")";

/// A content part whose office:spreadsheet holds `tables` (table:table
/// elements), with `styles` (data styles and cell styles) as its automatic
/// styles.
inline std::string ods_content(const std::string& tables, const std::string& styles = "") {
    const std::string automatic =
        styles.empty() ? "<office:automatic-styles/>" : "<office:automatic-styles>" + styles + "</office:automatic-styles>";
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)") + kOdsNamespaces +
           R"( office:version="1.3">)" + automatic + R"(<office:body><office:spreadsheet>)"
           R"(<table:calculation-settings table:automatic-find-labels="false"/>)" +
           tables + "<table:named-expressions/></office:spreadsheet></office:body></office:document-content>";
}

/// One table:table named `name` with `rows` (table:table-row elements) as its content.
inline std::string ods_table(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\"><table:table-column table:number-columns-repeated=\"3\"/>" +
           rows + "</table:table>";
}

/// A row of `cells`, repeated `repeat` times (no attribute when 1).
inline std::string ods_row(const std::string& cells, unsigned long long repeat = 1) {
    const std::string attr = repeat == 1 ? "" : " table:number-rows-repeated=\"" + std::to_string(repeat) + "\"";
    return "<table:table-row" + attr + ">" + cells + "</table:table-row>";
}

/// A string cell holding one paragraph `text` (markup allowed).
inline std::string ods_text_cell(const std::string& text) {
    return R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>)" + text +
           "</text:p></table:table-cell>";
}

/// A float cell of `value` (as written), showing it as its text.
inline std::string ods_float_cell(const std::string& value) {
    return R"(<table:table-cell office:value-type="float" office:value=")" + value +
           R"(" calcext:value-type="float"><text:p>)" + value + "</text:p></table:table-cell>";
}

struct OdsPackage {
    std::string content;
    std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";  // "" leaves the entry out
    bool manifest = true;
    bool encrypted = false;  // the manifest gives content.xml encryption data
    Damage content_damage = Damage::None;
};

/// The bytes of the package: the mimetype entry first and stored, as the
/// packaging rules ask, then the content part (deflated) and the manifest.
inline std::string crafted_ods(const OdsPackage& p) {
    std::vector<ZipEntry> entries;
    if (!p.mimetype.empty()) entries.push_back({"mimetype", p.mimetype, false});
    entries.push_back({"content.xml", p.content, true, p.content_damage});
    if (p.manifest) {
        const std::string encryption =
            p.encrypted ? R"(<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA">)"
                          R"(<manifest:algorithm manifest:algorithm-name="Blowfish CFB" manifest:initialisation-vector="AAAA"/>)"
                          R"(<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:iteration-count="1024" manifest:salt="AAAA"/>)"
                          "</manifest:encryption-data>"
                        : "";
        const std::string type = p.mimetype.empty() ? "application/vnd.oasis.opendocument.spreadsheet" : p.mimetype;
        entries.push_back({"META-INF/manifest.xml",
                           R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
                           R"(<manifest:file-entry manifest:full-path="/" manifest:media-type=")" + type + R"("/>)"
                           R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">)" +
                               encryption + "</manifest:file-entry></manifest:manifest>",
                           true});
    }
    return damaged_zip(entries);
}

/// A spreadsheet package around `tables` (see ods_table), nothing else special.
inline std::string crafted_ods(const std::string& tables) { return crafted_ods(OdsPackage{ods_content(tables)}); }

}  // namespace brelvo::testing
