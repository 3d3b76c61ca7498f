#pragma once
// The refusal of the XML layer: a part whose XML is not well-formed.

#include <string>

namespace brelvo {

inline std::string invalid_xml_message(const std::string& part) {
    return "Il file è danneggiato: il contenuto XML della parte \"" + part + "\" non è valido.";
}

}  // namespace brelvo
