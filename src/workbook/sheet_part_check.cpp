#include "workbook/sheet_part_check.hpp"

#include <zip.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace brelvo {
namespace {

struct ArchiveClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Streams the part's XML, counting elements by tag name and the character
// data of <t> elements. Tags of this writer's worksheet carry no '>' inside
// attribute values, so a tag ends at the first '>'.
class PartCounter {
public:
    void feed(const char* p, std::size_t n) {
        remember_tail(p, n);
        const char* end = p + n;
        while (p < end) {
            switch (state_) {
                case State::Outside: {
                    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
                    const char* stop = lt ? lt : end;
                    if (in_text_) counts_.text_bytes += static_cast<std::uint64_t>(stop - p);
                    if (!lt) {
                        prev_ = end[-1];
                        return;
                    }
                    in_text_ = false;
                    name_.clear();
                    state_ = State::Name;
                    prev_ = '<';
                    p = lt + 1;
                    break;
                }
                case State::Name: {
                    const char c = *p;
                    if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r') {
                        classify();
                        state_ = State::InTag;  // the delimiter is looked at again there
                    } else {
                        if (name_.size() < 16) name_ += c;
                        prev_ = c;
                        ++p;
                    }
                    break;
                }
                case State::InTag: {
                    const char* gt = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
                    if (!gt) {
                        prev_ = end[-1];
                        return;
                    }
                    // "<t/>" is an empty text; "<t>" or "<t xml:space=...>" opens one.
                    const bool self_closing = (gt > p ? gt[-1] : prev_) == '/';
                    in_text_ = opens_text_ && !self_closing;
                    opens_text_ = false;
                    state_ = State::Outside;
                    prev_ = '>';
                    p = gt + 1;
                    break;
                }
            }
        }
    }

    const SheetPartCounts& counts() const { return counts_; }
    bool ends_with(std::string_view suffix) const {
        return tail_.size() >= suffix.size() && std::string_view(tail_).substr(tail_.size() - suffix.size()) == suffix;
    }

private:
    enum class State { Outside, Name, InTag };
    static constexpr std::size_t kTail = 32;

    void classify() {
        if (name_ == "row") ++counts_.rows;
        else if (name_ == "c") ++counts_.cells;
        opens_text_ = name_ == "t";
    }
    void remember_tail(const char* p, std::size_t n) {
        if (n >= kTail) {
            tail_.assign(p + n - kTail, kTail);
            return;
        }
        tail_.append(p, n);
        if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
    }

    State state_ = State::Outside;
    std::string name_;
    bool opens_text_ = false;
    bool in_text_ = false;
    char prev_ = 0;
    std::string tail_;
    SheetPartCounts counts_;
};

}  // namespace

bool count_sheet_part(const std::string& path, const std::string& part_name, SheetPartCounts& counts, bool& complete) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) return false;
    std::unique_ptr<zip_file_t, EntryClose> part(zip_fopen(archive.get(), part_name.c_str(), 0));
    if (!part) return false;
    PartCounter counter;
    std::vector<char> buffer(1 << 18);
    for (;;) {
        const zip_int64_t n = zip_fread(part.get(), buffer.data(), buffer.size());
        if (n < 0) return false;  // includes a CRC mismatch, reported at the end of the data
        if (n == 0) break;
        counter.feed(buffer.data(), static_cast<std::size_t>(n));
    }
    counts = counter.counts();
    complete = counter.ends_with("</worksheet>");
    return true;
}

std::uint64_t escaped_text_bytes(const std::string& text) {
    std::uint64_t n = text.size();
    for (char c : text) {
        if (c == '&') n += 4;
        else if (c == '<' || c == '>') n += 3;
    }
    return n;
}

}  // namespace brelvo
