#pragma once
// The packaging layer of Office Open XML: relationships between parts and
// the content types, with part names resolved as the packaging rules say
// (targets relative to their source part, absolute targets, percent-escapes).

#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/zip_package.hpp"

namespace brelvo {

/// One relationship of a part; `target` is the resolved part name (no
/// leading slash) unless the relationship points outside the package.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

/// The relationships of `source_part` ("" for the package itself), in the
/// order stored; empty when the part has no relationships part.
std::vector<Relationship> read_relationships(const ZipPackage& package, const std::string& source_part);

/// Whether a relationship type is the one named `name` ("worksheet",
/// "styles", ...), in the transitional or the strict namespace.
bool relationship_is(std::string_view type, std::string_view name);

/// The part name a relationship `target` of `source_part` points to.
std::string resolve_target(const std::string& source_part, std::string_view target);

/// The name of the workbook part, found through the package relationships
/// (or, failing them, the content types). Throws WorkbookError when the
/// package holds no spreadsheet workbook.
std::string find_workbook_part(const ZipPackage& package);

}  // namespace brelvo
