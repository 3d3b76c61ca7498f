#pragma once
// Scanning of single tags straight from the bytes of an XML part, for the
// readers' fast paths (see XmlTokenizer's direct access). The grammar is
// exactly the tokenizer's: a tag the tokenizer would refuse, or one these
// functions do not cover, is reported as Other and left to the tokenizer,
// so that a fast path never reads a part differently from the general one.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brelvo::xml_scan {

/// What a scan found: a whole construct (Done), bytes that end too early to
/// tell (NeedMore), or something to leave to the tokenizer (Other).
enum class Scan : std::uint8_t { Done, NeedMore, Other };

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

namespace detail {
constexpr std::array<bool, 256> make_name_end() {
    std::array<bool, 256> t{};
    for (char c : std::string_view(" \t\r\n/>=<\"'")) t[static_cast<unsigned char>(c)] = true;
    return t;
}
inline constexpr auto kNameEnd = make_name_end();
}  // namespace detail

/// Whether `c` ends an element or attribute name, as the tokenizer sees it.
inline bool is_name_end(char c) { return detail::kNameEnd[static_cast<unsigned char>(c)]; }

/// Whether `s` is exactly `lit` (names are short: no library call).
inline bool same(std::string_view s, std::string_view lit) {
    if (s.size() != lit.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != lit[i]) return false;
    }
    return true;
}

/// The local part of a qualified name ("x:c" -> "c"), as the tokenizer takes it.
inline std::string_view local_of(std::string_view qname) {
    for (std::size_t i = 0; i < qname.size(); ++i) {
        if (qname[i] == ':') return qname.substr(i + 1);
    }
    return qname;
}

/// The first '<' in [p, end), or nullptr.
inline const char* find_lt(const char* p, const char* end) {
    // Cell values and texts are short: a plain loop beats a library call.
    while (p != end && *p != '<') ++p;
    return p == end ? nullptr : p;
}

/// A start tag as scanned.
struct StartTag {
    std::string_view qname;
    std::string_view local;
    bool self_closing = false;
    const char* after = nullptr;  // first byte after the tag
};

/// Past the spaces at `i`, inside a start tag after its name or an
/// attribute: Done when the tag ends there ('>' or "/>", noted in `tag`),
/// Other for a '/' not followed by '>', NeedMore when the text ends first,
/// and nothing when an attribute follows (`i` then at its name).
template <class Tag>
std::optional<Scan> tag_end(const char*& i, const char* end, Tag& tag) {
    while (i != end && is_space(*i)) ++i;
    if (i == end) return Scan::NeedMore;
    if (*i == '>') {
        tag.self_closing = false;
        tag.after = i + 1;
        return Scan::Done;
    }
    if (*i != '/') return std::nullopt;
    if (i + 1 == end) return Scan::NeedMore;
    if (i[1] != '>') return Scan::Other;
    tag.self_closing = true;
    tag.after = i + 2;
    return Scan::Done;
}

/// Scans the start tag whose '<' is at `p` (p[1] must be neither '/', '?'
/// nor '!'), calling on_attribute(local_name, raw_value) for each attribute
/// in document order.
template <class OnAttribute>
Scan start_tag(const char* p, const char* end, StartTag& tag, OnAttribute&& on_attribute) {
    const char* i = p + 1;
    while (i != end && !is_name_end(*i)) ++i;
    if (i == end) return Scan::NeedMore;
    if (i == p + 1) return Scan::Other;
    tag.qname = std::string_view(p + 1, static_cast<std::size_t>(i - p - 1));
    tag.local = local_of(tag.qname);
    for (;;) {
        if (const auto ended = tag_end(i, end, tag)) return *ended;
        const char* name = i;
        while (i != end && !is_name_end(*i)) ++i;
        if (i == end) return Scan::NeedMore;
        if (i == name) return Scan::Other;
        const std::string_view attr_name(name, static_cast<std::size_t>(i - name));
        while (i != end && is_space(*i)) ++i;
        if (i == end) return Scan::NeedMore;
        if (*i != '=') return Scan::Other;
        ++i;
        while (i != end && is_space(*i)) ++i;
        if (i == end) return Scan::NeedMore;
        const char quote = *i;
        if (quote != '"' && quote != '\'') return Scan::Other;
        const char* value = ++i;
        while (i != end && *i != quote) ++i;
        if (i == end) return Scan::NeedMore;
        on_attribute(local_of(attr_name), std::string_view(value, static_cast<std::size_t>(i - value)));
        ++i;
    }
}

/// Scans the end tag whose '<' is at `p` ("</" known to follow); Done only
/// when it closes an element named exactly `qname`. Sets `after`.
inline Scan end_tag(const char* p, const char* end, std::string_view qname, const char*& after) {
    const char* i = p + 2;
    const char* name_end = i;
    while (name_end != end && !is_name_end(*name_end)) ++name_end;
    if (name_end == end) return Scan::NeedMore;
    if (!same(std::string_view(i, static_cast<std::size_t>(name_end - i)), qname)) return Scan::Other;
    i = name_end;
    while (i != end && is_space(*i)) ++i;
    if (i == end) return Scan::NeedMore;
    if (*i != '>') return Scan::Other;
    after = i + 1;
    return Scan::Done;
}

/// The qualified name of the end tag whose '<' is at `p` ("</" known to
/// follow), with `after` set past its '>'.
inline Scan any_end_tag(const char* p, const char* end, std::string_view& qname, const char*& after) {
    const char* i = p + 2;
    while (i != end && !is_name_end(*i)) ++i;
    if (i == end) return Scan::NeedMore;
    qname = std::string_view(p + 2, static_cast<std::size_t>(i - p - 2));
    while (i != end && is_space(*i)) ++i;
    if (i == end) return Scan::NeedMore;
    if (*i != '>') return Scan::Other;
    after = i + 1;
    return Scan::Done;
}

/// Scans a text-only element's content after its start tag: plain text up
/// to the end tag of `qname`. Sets `text` (raw, undecoded) and `after`.
/// Anything inside other than text (a child, a comment, CDATA) is Other.
inline Scan text_content(const char* p, const char* end, std::string_view qname, std::string_view& text,
                         const char*& after) {
    const char* lt = find_lt(p, end);
    if (lt == nullptr || lt + 1 == end) return Scan::NeedMore;
    if (lt[1] != '/') return Scan::Other;
    const Scan s = end_tag(lt, end, qname, after);
    if (s == Scan::Done) text = std::string_view(p, static_cast<std::size_t>(lt - p));
    return s;
}

/// Scans the content of an element that holds one text element `<t>` (or
/// `<t/>`) and nothing but character data around it, up to the end tag of
/// `qname`: a shared-string item or an inline string of one run. Sets `raw`
/// to the text (undecoded) and `after`; anything else is Other.
inline Scan lone_text_child(const char* p, const char* end, std::string_view qname, std::string_view& raw,
                            const char*& after) {
    const char* lt = find_lt(p, end);
    if (lt == nullptr || lt + 1 == end) return Scan::NeedMore;
    if (lt[1] == '/' || lt[1] == '?' || lt[1] == '!') return Scan::Other;
    StartTag t;
    Scan s = start_tag(lt, end, t, [](std::string_view, std::string_view) {});
    if (s != Scan::Done) return s;
    if (!same(t.local, "t")) return Scan::Other;
    raw = std::string_view();
    p = t.after;
    if (!t.self_closing) {
        s = text_content(t.after, end, t.qname, raw, p);
        if (s != Scan::Done) return s;
    }
    lt = find_lt(p, end);
    if (lt == nullptr || lt + 1 == end) return Scan::NeedMore;
    if (lt[1] != '/') return Scan::Other;
    return end_tag(lt, end, qname, after);
}

/// Whether raw character data needs decoding (references, carriage returns).
inline bool needs_decoding(std::string_view raw) {
    for (char c : raw) {
        if (c == '&' || c == '\r') return true;
    }
    return false;
}

/// The end of the character data at `p`: the first '<' in [p, end), or
/// nullptr. Sets `decode` when a byte before it needs decoding ('&' or
/// '\r', as needs_decoding()), leaving it alone otherwise. Texts of shared
/// strings run to hundreds of bytes, so this looks at 16 bytes at a time
/// and at each byte only once.
inline const char* find_text_end(const char* p, const char* end, bool& decode) {
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto at_lt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt)));
        const auto special =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, cr))));
        if (at_lt != 0) {
            const unsigned before = (at_lt & (0u - at_lt)) - 1;  // the bytes before the first '<'
            if ((special & before) != 0) decode = true;
            return p + std::countr_zero(at_lt);
        }
        if (special != 0) decode = true;
        p += 16;
    }
#endif
    for (; p != end; ++p) {
        if (*p == '<') return p;
        if (*p == '&' || *p == '\r') decode = true;
    }
    return nullptr;
}

/// The first `c` in [p, end), or nullptr; 16 bytes at a time where there
/// are that many, as attribute values are mostly a few bytes long.
inline const char* find_byte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
        if (hits != 0) return p + std::countr_zero(hits);
    }
#endif
    for (; p != end; ++p) {
        if (*p == c) return p;
    }
    return nullptr;
}

/// Whether the bytes at `p` begin with `lit` (the caller has checked that
/// there are that many).
inline bool starts_with(const char* p, std::string_view lit) { return std::memcmp(p, lit.data(), lit.size()) == 0; }

}  // namespace brelvo::xml_scan
