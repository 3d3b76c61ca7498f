#pragma once
// The maker's details shown by the credits box, kept together here.

#include <string>

namespace brelvo::credits {

inline constexpr const char* company = "Brelvo Software S.r.l.";
inline constexpr const char* street = "Via dei Tessitori 14";
inline constexpr const char* postal_code_and_city = "20121 Milano (MI)";
inline constexpr const char* web = "https://www.example.com";
inline constexpr const char* email = "info@example.com";

/// The credits box text: `app_name` at the margin, then nine lines each
/// indented by 16 spaces (the empty ones are the indent alone), joined by
/// single line feeds with none after the last.
std::string text(const std::string& app_name);

}  // namespace brelvo::credits
