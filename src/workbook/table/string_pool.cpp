#include "workbook/table/string_pool.hpp"

#include <limits>
#include <new>

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {

StringPool::Id StringPool::add(std::string_view text) {
    if (size() >= std::numeric_limits<Id>::max()) {
        throw WorkbookError(too_many_texts_message());
    }
    // A text of 4 GiB would not fit the offsets' steps; no cell comes near,
    // and no machine this runs on would hold it twice.
    if (text.size() > decltype(ends_)::kMaxStep) throw std::bad_alloc();
    bytes_.append(text.data(), text.size());
    ends_.push_back(bytes_.size());
    return static_cast<Id>(size() - 1);
}

void StringPool::reserve(std::size_t texts, std::size_t bytes) {
    ends_.reserve(texts + 1);
    bytes_.reserve(bytes);
}

void StringPool::shrink_to_fit() {
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

}  // namespace brelvo
