#pragma once
// The shared-strings part: every distinct text of the workbook, once.

#include <string>

#include "workbook/string_pool.hpp"
#include "workbook/zip_package.hpp"

namespace brelvo {

/// Appends each shared string of part `part` to `pool` in order, so that
/// with an empty pool a string's id is its index in the part. Rich-text runs
/// are joined, phonetic runs (furigana) left out, `_xHHHH_` escapes decoded,
/// white space kept exactly. Returns the number of strings read.
std::size_t read_shared_strings(const ZipPackage& package, const std::string& part, StringPool& pool);

}  // namespace brelvo
