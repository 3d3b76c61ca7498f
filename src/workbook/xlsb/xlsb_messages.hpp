#pragma once
// The refusal of the .xlsb reader: a part whose BIFF12 records cannot be
// followed.

#include <string>

namespace brelvo {

inline std::string damaged_records_message(const std::string& part) {
    return "Il file è danneggiato: i record binari della parte \"" + part + "\" non sono validi.";
}

}  // namespace brelvo
