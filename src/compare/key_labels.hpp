#pragma once
// The key columns of one file as the user chose them: the comparison column,
// then up to two more that together with it identify a row (supplier and
// code, code and size, invoice and line).

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brelvo {

/// The most columns a key is made of.
inline constexpr std::size_t kMaxKeyColumns = 3;

/// The entry of the drop-downs of the further key columns that chooses no
/// column; the empty text means the same.
inline constexpr std::string_view kNoKeyColumn = "(nessuna)";

/// Whether a further key column's field chooses no column.
inline bool names_no_column(std::string_view field) { return field.empty() || field == kNoKeyColumn; }

/// The labels of the key columns of one file, in key order: one to
/// kMaxKeyColumns of them.
class KeyLabels {
public:
    /// A key of one column (the common case, so a label converts implicitly).
    KeyLabels(std::string first) : labels_{std::move(first)} {}
    KeyLabels(const char* first) : labels_{first} {}
    /// A key of the columns `labels`, in that order.
    KeyLabels(std::initializer_list<std::string> labels) : labels_(labels) { check(); }
    explicit KeyLabels(std::vector<std::string> labels) : labels_(std::move(labels)) { check(); }

    /// The labels of the form's key fields of one file: the comparison
    /// column, then the second and the third unless they choose no column.
    static KeyLabels from_fields(const std::string& column, const std::string& second, const std::string& third) {
        std::vector<std::string> labels{column};
        for (const std::string* extra : {&second, &third})
            if (!names_no_column(*extra)) labels.push_back(*extra);
        return KeyLabels(std::move(labels));
    }

    std::size_t size() const { return labels_.size(); }
    const std::string& operator[](std::size_t i) const { return labels_[i]; }
    const std::string& first() const { return labels_.front(); }
    auto begin() const { return labels_.begin(); }
    auto end() const { return labels_.end(); }

private:
    void check() const {
        if (labels_.empty() || labels_.size() > kMaxKeyColumns)
            throw std::invalid_argument("KeyLabels: one to three key columns");
    }

    std::vector<std::string> labels_;
};

}  // namespace brelvo
