#include "workbook/table/string_pool.hpp"

#include <limits>

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {

StringPool::Id StringPool::add(std::string_view text) {
    if (size() >= std::numeric_limits<Id>::max()) {
        throw WorkbookError(too_many_texts_message());
    }
    bytes_.append(text.data(), text.size());
    offsets_.push_back(bytes_.size());
    return static_cast<Id>(size() - 1);
}

void StringPool::reserve(std::size_t texts, std::size_t bytes) {
    offsets_.reserve(texts + 1);
    bytes_.reserve(bytes);
}

void StringPool::shrink_to_fit() {
    offsets_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

}  // namespace brelvo
