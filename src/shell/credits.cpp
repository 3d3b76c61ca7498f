#include "shell/credits.hpp"

#include <array>

namespace brelvo::credits {

std::string text(const std::string& app_name) {
    const std::string indent(16, ' ');
    const std::array<std::string, 9> indented{"Software sviluppato da:", "", company, street, postal_code_and_city,
                                              "", "", web, email};
    std::string result = app_name;
    for (const std::string& line : indented) result += "\n" + indent + line;
    return result;
}

}  // namespace brelvo::credits
