#include "workbook/xlsx/xlsx_shared_strings.hpp"

#include "workbook/xlsx/ooxml_text.hpp"
#include "workbook/xml/xml_scan.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

// Room for the strings the part announces, within what its size allows
// (a string item takes at least 16 bytes of XML, and its text no more
// bytes than the XML that holds it).
void reserve(const XmlTokenizer& xml, std::uint64_t part_size, StringPool& pool) {
    std::string_view raw;
    std::uint64_t announced = 0;
    if (xml.attribute("uniqueCount", raw) || xml.attribute("count", raw)) {
        for (char c : raw) {
            if (c < '0' || c > '9' || announced > (std::uint64_t{1} << 40)) break;
            announced = announced * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    const std::uint64_t texts = std::min(announced, part_size / 16);
    const std::uint64_t bytes = std::min<std::uint64_t>(part_size, std::uint64_t{512} << 20);
    pool.reserve(static_cast<std::size_t>(texts), static_cast<std::size_t>(texts == 0 ? 0 : bytes));
}

// Appends a string item's text to the pool, `_xHHHH_` escapes decoded.
void add_item(std::string_view text, std::string& scratch, StringPool& pool) {
    if (text.find("_x") == std::string_view::npos) {
        pool.add(text);
        return;
    }
    scratch.assign(text);
    decode_x_escapes(scratch);
    pool.add(scratch);
}

// Adds an item's raw text, decoding it first where `decode` says so.
void add_raw_item(const XmlTokenizer& xml, std::string_view raw, bool decode, std::string& decoded,
                  std::string& scratch, StringPool& pool) {
    if (!decode) return add_item(raw, scratch, pool);
    decoded.clear();
    xml.decode(raw, decoded);
    add_item(decoded, scratch, pool);
}

using xml_scan::Scan;

// A string item of one plain text element, `<si><t>text</t></si>` (with any
// attributes, prefixes and character data between the tags, which mean
// nothing): sets `raw` to the text, undecoded.
Scan scan_plain_item(const char* p, const char* end, std::string_view& raw, const char*& after) {
    if (end - p < 2) return Scan::NeedMore;
    if (p[1] == '/' || p[1] == '?' || p[1] == '!') return Scan::Other;
    xml_scan::StartTag si;
    Scan s = xml_scan::start_tag(p, end, si, [](std::string_view, std::string_view) {});
    if (s != Scan::Done) return s;
    if (!xml_scan::same(si.local, "si") || si.self_closing) return Scan::Other;
    return xml_scan::lone_text_child(si.after, end, si.qname, raw, after);
}

// The shape nearly every writer gives an item, `<si><t>text</t></si>`, its
// text marked `xml:space="preserve"` or not, matched byte for byte: sets
// `raw` to the text (undecoded) and `decode` when it needs decoding. Any
// other bytes, or too few, are left to scan_plain_item(), which reads these
// the same way.
bool scan_usual_item(const char* p, const char* end, std::string_view& raw, bool& decode, const char*& after) {
    constexpr std::string_view kOpen = "<si><t>", kOpenPreserved = "<si><t xml:space=\"preserve\">",
                               kClose = "</t></si>";
    const auto left = static_cast<std::size_t>(end - p);
    const char* text = nullptr;
    if (left >= kOpen.size() && xml_scan::starts_with(p, kOpen)) {
        text = p + kOpen.size();
    } else if (left >= kOpenPreserved.size() && xml_scan::starts_with(p, kOpenPreserved)) {
        text = p + kOpenPreserved.size();
    } else {
        return false;
    }
    decode = false;
    const char* lt = xml_scan::find_text_end(text, end, decode);
    if (lt == nullptr || static_cast<std::size_t>(end - lt) < kClose.size() || !xml_scan::starts_with(lt, kClose))
        return false;
    raw = std::string_view(text, static_cast<std::size_t>(lt - text));
    after = lt + kClose.size();
    return true;
}

// A string item longer than this goes to the general path.
constexpr std::size_t kMaxFastItem = std::size_t{64} << 10;

// Reads plain string items straight from the buffer for as long as they
// come; returns how many it added, at the first thing it leaves to next().
std::size_t scan_plain_items(XmlTokenizer& xml, std::string& decoded, std::string& scratch, StringPool& pool) {
    std::size_t count = 0;
    for (;;) {
        const std::string_view in = xml.unread();
        const char* p = in.data();
        const char* end = p + in.size();
        // Character data between items means nothing.
        const char* lt = xml_scan::find_lt(p, end);
        if (lt == nullptr) {
            xml.consume(in.size());
            if (!xml.read_more()) return count;
            continue;
        }
        xml.consume(static_cast<std::size_t>(lt - p));
        std::string_view raw;
        const char* after = nullptr;
        bool decode = false;
        if (scan_usual_item(lt, end, raw, decode, after)) {
            add_raw_item(xml, raw, decode, decoded, scratch, pool);
            ++count;
            xml.consume(static_cast<std::size_t>(after - lt));
            continue;
        }
        const Scan s = scan_plain_item(lt, end, raw, after);
        if (s == Scan::Done) {
            add_raw_item(xml, raw, xml_scan::needs_decoding(raw), decoded, scratch, pool);
            ++count;
            xml.consume(static_cast<std::size_t>(after - lt));
            continue;
        }
        if (s == Scan::Other || static_cast<std::size_t>(end - lt) >= kMaxFastItem || !xml.read_more()) return count;
    }
}

}  // namespace

std::size_t read_shared_strings(const ZipPackage& package, const std::string& part, StringPool& pool, bool fast_path) {
    std::size_t count = 0;
    read_part(package, part, [&](PartStream& stream) {
        count = read_shared_strings(stream, stream.size_hint(), part, pool, fast_path);
    });
    return count;
}

std::size_t read_shared_strings(ByteSource& source, std::uint64_t size_hint, const std::string& part,
                                StringPool& pool, bool fast_path, std::size_t* fast_items) {
    XmlTokenizer xml(source, part);
    using K = XmlTokenizer::Kind;
    std::string text, scratch;
    std::size_t count = 0;
    bool in_item = false;
    bool in_t = false;
    bool in_root = false;
    for (;;) {
        // Items are scanned fast only inside the root element, where the
        // general path would read them too.
        if (fast_path && in_root && !in_item && xml.between_tokens()) {
            const std::size_t fast = scan_plain_items(xml, text, scratch, pool);
            count += fast;
            if (fast_items != nullptr) *fast_items += fast;
        }
        const K k = xml.next();
        if (k == K::End) break;
        in_root = true;
        switch (k) {
            case K::StartTag:
                if (xml.is("sst")) {
                    reserve(xml, size_hint, pool);
                } else if (xml.is("si")) {
                    in_item = true;
                    text.clear();
                } else if (xml.is("rPh")) {
                    xml.skip_element();
                } else if (xml.is("t") && in_item) {
                    in_t = true;
                }
                break;
            case K::Text:
                if (in_t) xml.append_text(text);
                break;
            case K::EndTag:
                if (xml.is("t")) {
                    in_t = false;
                } else if (xml.is("si") && in_item) {
                    add_item(text, scratch, pool);
                    ++count;
                    in_item = false;
                }
                if (xml.depth() == 1) in_root = false;
                break;
            case K::End: break;
        }
    }
    return count;
}

}  // namespace brelvo
