#include "workbook/file_sheet_name.hpp"

#include <filesystem>

namespace brelvo {

std::string file_sheet_name(const std::string& path) {
    const std::filesystem::path p(path);
    auto trimmed = [](std::string s) {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    };
    std::string name = trimmed(p.stem().string());
    return name.empty() ? trimmed(p.filename().string()) : name;
}

}  // namespace brelvo
