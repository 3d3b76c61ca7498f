#include "workbook/ooxml/ooxml_package.hpp"

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {
namespace {

std::string rels_part_of(const std::string& source_part) {
    const auto slash = source_part.rfind('/');
    if (slash == std::string::npos) return "_rels/" + source_part + ".rels";
    return source_part.substr(0, slash + 1) + "_rels/" + source_part.substr(slash + 1) + ".rels";
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_workbook_content_type(std::string_view type) {
    return type.ends_with(".main+xml") &&
           (type.find("spreadsheetml") != std::string_view::npos || type.find("ms-excel") != std::string_view::npos);
}

}  // namespace

bool relationship_is(std::string_view type, std::string_view name) {
    return type.size() > name.size() && type.ends_with(name) && type[type.size() - name.size() - 1] == '/';
}

std::string resolve_target(const std::string& source_part, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%' && i + 2 < target.size() && hex_value(target[i + 1]) >= 0 && hex_value(target[i + 2]) >= 0) {
            c = static_cast<char>(hex_value(target[i + 1]) * 16 + hex_value(target[i + 2]));
            i += 2;
        } else if (c == '\\') {
            c = '/';
        } else if (c == '#') {
            break;  // a fragment names a place inside the part
        }
        decoded.push_back(c);
    }
    std::string base;
    if (!decoded.starts_with('/')) {
        const auto slash = source_part.rfind('/');
        if (slash != std::string::npos) base = source_part.substr(0, slash + 1);
    }
    const std::string joined = base + decoded;
    std::vector<std::string_view> segments;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(seg);
    }
    std::string out;
    for (const auto& seg : segments) {
        if (!out.empty()) out.push_back('/');
        out.append(seg);
    }
    return out;
}

std::vector<Relationship> read_relationships(const ZipPackage& package, const std::string& source_part) {
    std::vector<Relationship> rels;
    const std::string part = source_part.empty() ? "_rels/.rels" : rels_part_of(source_part);
    if (!package.has(part)) return rels;
    read_part(package, part, [&](PartStream& stream) {
        XmlTokenizer xml(stream, part);
        using K = XmlTokenizer::Kind;
        for (K k = xml.next(); k != K::End; k = xml.next()) {
            if (k != K::StartTag || xml.name() != "Relationship") continue;
            Relationship rel;
            std::string target, mode;
            xml.attribute_text("Id", rel.id);
            xml.attribute_text("Type", rel.type);
            xml.attribute_text("Target", target);
            xml.attribute_text("TargetMode", mode);
            rel.external = mode == "External";
            rel.target = rel.external ? target : resolve_target(source_part, target);
            rels.push_back(std::move(rel));
        }
    });
    return rels;
}

std::string find_workbook_part(const ZipPackage& package) {
    for (const auto& rel : read_relationships(package, "")) {
        if (!rel.external && relationship_is(rel.type, "officeDocument")) return rel.target;
    }
    const std::string types = "[Content_Types].xml";
    if (package.has(types)) {
        std::string workbook;
        read_part(package, types, [&](PartStream& stream) {
            XmlTokenizer xml(stream, types);
            using K = XmlTokenizer::Kind;
            for (K k = xml.next(); k != K::End; k = xml.next()) {
                if (k != K::StartTag || xml.name() != "Override") continue;
                std::string name, type;
                xml.attribute_text("PartName", name);
                xml.attribute_text("ContentType", type);
                if (workbook.empty() && is_workbook_content_type(type)) workbook = resolve_target("", name);
            }
        });
        if (!workbook.empty()) return workbook;
    }
    throw WorkbookError(no_workbook_in_package_message());
}

}  // namespace brelvo
