#include "workbook/xml/xml_tokenizer.hpp"

#include "workbook/cells/utf8.hpp"

#include <cstring>

#include "workbook/failure.hpp"
#include "workbook/xml/xml_messages.hpp"
#include "workbook/xml/xml_scan.hpp"

namespace brelvo {
namespace {

constexpr std::size_t kInitialBuffer = std::size_t{256} << 10;

// A plain loop beats a memchr call on the short runs that dominate a
// worksheet (attribute values like "B12", numbers like "1437.03").
inline const char* find_char(const char* p, const char* end, char c) {
    while (p != end && *p != c) ++p;
    return p == end ? nullptr : p;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool all_space(std::string_view s) {
    for (char c : s) {
        if (!is_space(c)) return false;
    }
    return true;
}

// Appends a run of raw characters, with XML's end-of-line handling (CR LF and
// lone CR read as LF) and, in attribute values, white space read as spaces.
void append_raw(std::string_view seg, std::string& out, bool attribute) {
    if (!attribute && find_char(seg.data(), seg.data() + seg.size(), '\r') == nullptr) {
        out.append(seg);
        return;
    }
    for (std::size_t i = 0; i < seg.size(); ++i) {
        char c = seg[i];
        if (c == '\r') {
            if (i + 1 < seg.size() && seg[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (attribute && (c == '\n' || c == '\t')) c = ' ';
        out.push_back(c);
    }
}

}  // namespace

XmlTokenizer::XmlTokenizer(ByteSource& source, std::string part_name)
    : source_(source), part_(std::move(part_name)), buf_(kInitialBuffer) {}

void XmlTokenizer::fail() const {
    throw WorkbookError(invalid_xml_message(part_));
}

bool XmlTokenizer::fill(std::size_t keep_from) {
    if (eof_) return false;
    const std::size_t keep = end_ - keep_from;
    if (keep_from > 0 && keep > 0) std::memmove(buf_.data(), buf_.data() + keep_from, keep);
    pos_ = 0;
    end_ = keep;
    if (end_ == buf_.size()) {
        // One token fills the whole buffer: grow, within reason.
        if (buf_.size() >= kMaxToken) fail();
        buf_.resize(buf_.size() * 2);
    }
    const std::size_t got = source_.read(buf_.data() + end_, buf_.size() - end_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += got;
    if (!bom_checked_) {
        bom_checked_ = true;
        if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }
    return true;
}

std::string_view XmlTokenizer::local_of(std::string_view qname) { return xml_scan::local_of(qname); }

std::uint64_t XmlTokenizer::name_key(std::string_view qname) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : qname) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return (h << 16) | (qname.size() & 0xFFFF);
}

XmlTokenizer::Kind XmlTokenizer::next() {
    if (pending_end_) {
        pending_end_ = false;
        kind_ = Kind::EndTag;
        depth_ = open_.size();
        open_.pop_back();
        if (open_.empty()) root_done_ = true;
        return kind_;
    }
    for (;;) {
        if (pos_ >= end_ && !fill(pos_)) {
            if (!open_.empty() || !started_) fail();
            kind_ = Kind::End;
            depth_ = 0;
            return kind_;
        }
        if (buf_[pos_] == '<') {
            const Step step = parse_markup();
            if (step == Step::Token) return kind_;
            if (step == Step::Skipped) continue;
            if (!fill(pos_)) fail();
            continue;
        }
        const char* p = buf_.data() + pos_;
        const char* lt = find_char(p, buf_.data() + end_, '<');
        if (lt == nullptr) {
            if (fill(pos_)) continue;
            if (!open_.empty() || !all_space(std::string_view(buf_.data() + pos_, end_ - pos_))) fail();
            pos_ = end_;
            continue;
        }
        const std::string_view text(p, static_cast<std::size_t>(lt - p));
        pos_ = static_cast<std::size_t>(lt - buf_.data());
        if (open_.empty()) {
            if (!all_space(text)) fail();
            continue;
        }
        kind_ = Kind::Text;
        text_ = text;
        cdata_ = false;
        depth_ = open_.size();
        return kind_;
    }
}

XmlTokenizer::Step XmlTokenizer::parse_markup() {
    const std::size_t avail = end_ - pos_;
    if (avail < 2) return Step::NeedMore;
    const char* b = buf_.data() + pos_;
    switch (b[1]) {
        case '/': return parse_end_tag();
        case '?': return skip_until(pos_ + 2, "?>");
        case '!': {
            if (avail < 4) return Step::NeedMore;
            if (b[2] == '-' && b[3] == '-') return skip_until(pos_ + 4, "-->");
            if (b[2] != '[') return skip_doctype();
            if (avail < 9) return Step::NeedMore;
            if (std::memcmp(b, "<![CDATA[", 9) != 0 || open_.empty()) fail();
            const std::size_t from = pos_ + 9;
            if (skip_until(from, "]]>") == Step::NeedMore) return Step::NeedMore;
            // skip_until moved pos_ just past "]]>".
            text_ = std::string_view(buf_.data() + from, pos_ - 3 - from);
            cdata_ = true;
            kind_ = Kind::Text;
            depth_ = open_.size();
            return Step::Token;
        }
        default: return parse_start_tag();
    }
}

XmlTokenizer::Step XmlTokenizer::skip_until(std::size_t from, std::string_view terminator) {
    const char last = terminator.back();
    const std::size_t lead = terminator.size() - 1;
    std::size_t i = from;
    while (i < end_) {
        const char* hit = static_cast<const char*>(std::memchr(buf_.data() + i, last, end_ - i));
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(hit - buf_.data());
        if (at >= from + lead && std::memcmp(hit - lead, terminator.data(), lead) == 0) {
            pos_ = at + 1;
            return Step::Skipped;
        }
        i = at + 1;
    }
    return Step::NeedMore;
}

XmlTokenizer::Step XmlTokenizer::skip_doctype() {
    if (started_) fail();
    int brackets = 0;
    char quote = 0;
    for (std::size_t i = pos_ + 2; i < end_; ++i) {
        const char c = buf_[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            pos_ = i + 1;
            return Step::Skipped;
        }
    }
    return Step::NeedMore;
}

XmlTokenizer::Step XmlTokenizer::parse_start_tag() {
    const char* b = buf_.data();
    std::size_t i = pos_ + 1;
    while (i < end_ && !xml_scan::is_name_end(b[i])) ++i;
    if (i == end_) return Step::NeedMore;
    if (i == pos_ + 1) fail();
    const std::string_view qname(b + pos_ + 1, i - pos_ - 1);
    attrs_.clear();
    bool self_closing = false;
    for (;;) {
        while (i < end_ && is_space(b[i])) ++i;
        if (i == end_) return Step::NeedMore;
        const char c = b[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            if (i + 1 == end_) return Step::NeedMore;
            if (b[i + 1] != '>') fail();
            self_closing = true;
            i += 2;
            break;
        }
        const std::size_t name_start = i;
        while (i < end_ && !xml_scan::is_name_end(b[i])) ++i;
        if (i == end_) return Step::NeedMore;
        if (i == name_start) fail();
        const std::string_view attr_name(b + name_start, i - name_start);
        while (i < end_ && is_space(b[i])) ++i;
        if (i == end_) return Step::NeedMore;
        if (b[i] != '=') fail();
        ++i;
        while (i < end_ && is_space(b[i])) ++i;
        if (i == end_) return Step::NeedMore;
        const char quote = b[i];
        if (quote != '"' && quote != '\'') fail();
        ++i;
        const char* close = find_char(b + i, b + end_, quote);
        if (close == nullptr) return Step::NeedMore;
        const auto close_at = static_cast<std::size_t>(close - b);
        attrs_.push_back(Attr{attr_name, local_of(attr_name), std::string_view(b + i, close_at - i)});
        i = close_at + 1;
    }
    if (root_done_) fail();
    started_ = true;
    push_name(qname);
    local_ = local_of(qname);
    pos_ = i;
    kind_ = Kind::StartTag;
    depth_ = open_.size();
    pending_end_ = self_closing;
    return Step::Token;
}

XmlTokenizer::Step XmlTokenizer::parse_end_tag() {
    const char* b = buf_.data();
    std::size_t i = pos_ + 2;
    while (i < end_ && !xml_scan::is_name_end(b[i])) ++i;
    if (i == end_) return Step::NeedMore;
    const std::string_view qname(b + pos_ + 2, i - pos_ - 2);
    while (i < end_ && is_space(b[i])) ++i;
    if (i == end_) return Step::NeedMore;
    if (b[i] != '>' || open_.empty() || open_.back() != name_key(qname)) fail();
    depth_ = open_.size();
    open_.pop_back();
    if (open_.empty()) root_done_ = true;
    local_ = local_of(qname);
    kind_ = Kind::EndTag;
    pos_ = i + 1;
    return Step::Token;
}

bool XmlTokenizer::close_element(std::string_view qname) {
    if (open_.empty() || open_.back() != name_key(qname)) return false;
    open_.pop_back();
    if (open_.empty()) root_done_ = true;
    return true;
}

bool XmlTokenizer::attribute(std::string_view local, std::string_view& raw) const {
    for (const Attr& a : attrs_) {
        if (a.local == local) {
            raw = a.value;
            return true;
        }
    }
    return false;
}

bool XmlTokenizer::qualified_attribute(std::string_view qname, std::string_view& raw) const {
    for (const Attr& a : attrs_) {
        if (a.qname == qname) {
            raw = a.value;
            return true;
        }
    }
    return false;
}

bool XmlTokenizer::attribute_text(std::string_view local, std::string& out) const {
    std::string_view raw;
    if (!attribute(local, raw)) return false;
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto amp = raw.find('&', i);
        const std::size_t stop = amp == std::string_view::npos ? raw.size() : amp;
        append_raw(raw.substr(i, stop - i), out, true);
        if (stop == raw.size()) break;
        const auto semi = raw.find(';', stop);
        if (semi == std::string_view::npos) fail();
        decode(raw.substr(stop, semi + 1 - stop), out);
        i = semi + 1;
    }
    return true;
}

void XmlTokenizer::append_text(std::string& out) const {
    bool plain = true;  // nothing to decode: the common case, one pass
    for (char c : text_) {
        if (c == '&' || c == '\r') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(text_);
        return;
    }
    if (cdata_) {
        append_raw(text_, out, false);
        return;
    }
    decode(text_, out);
}

void XmlTokenizer::decode(std::string_view raw, std::string& out) const {
    std::size_t i = 0;
    while (i < raw.size()) {
        const char* amp = find_char(raw.data() + i, raw.data() + raw.size(), '&');
        const std::size_t stop = amp == nullptr ? raw.size() : static_cast<std::size_t>(amp - raw.data());
        append_raw(raw.substr(i, stop - i), out, false);
        if (stop == raw.size()) return;
        const auto semi = raw.find(';', stop);
        if (semi == std::string_view::npos || semi - stop > 12) fail();
        const std::string_view ref = raw.substr(stop + 1, semi - stop - 1);
        i = semi + 1;
        if (ref == "amp") out.push_back('&');
        else if (ref == "lt") out.push_back('<');
        else if (ref == "gt") out.push_back('>');
        else if (ref == "quot") out.push_back('"');
        else if (ref == "apos") out.push_back('\'');
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) fail();
            std::uint32_t cp = 0;
            for (char c : digits) {
                unsigned d;
                if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
                else if (hex && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
                else fail();
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF) cp = 0x110000;  // saturate: read as U+FFFD
            }
            append_utf8(cp, out);
        } else {
            fail();
        }
    }
}

void XmlTokenizer::skip_element() {
    const std::size_t depth = depth_;
    while (next() != Kind::End) {
        if (kind_ == Kind::EndTag && depth_ == depth) return;
    }
    fail();
}

}  // namespace brelvo
