#pragma once
// Delimited text fixtures in the encodings exports come in: UTF-16 with its
// byte-order mark (Excel's "Unicode text"), and tables of expected texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/sheet_table.hpp"

namespace brelvo::testing {

/// The UTF-16 form of the UTF-8 text `utf8`, little or big endian, behind
/// its byte-order mark unless `bom` is false.
inline std::string utf16(std::string_view utf8, bool little_endian = true, bool bom = true) {
    std::string out;
    auto unit = [&](std::uint32_t u) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little_endian ? lo : hi;
        out += little_endian ? hi : lo;
    };
    if (bom) unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut short by the end of the text takes what there is.
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

/// A table of text cells as a delimited text reading gives it: each "" is
/// an empty cell, every other text a text cell.
inline SheetTable text_table(const std::vector<std::string>& labels,
                             const std::vector<std::vector<std::string>>& rows) {
    SheetTable t;
    for (const auto& l : labels) t.add_column(l);
    for (const auto& row : rows) {
        const std::size_t r = t.append_row();
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!row[c].empty()) t.set_text(r, c, row[c]);
    }
    return t;
}

/// The table as text, one row a line, for failure output.
inline std::string describe(const SheetTable& t) {
    std::string out;
    for (std::size_t c = 0; c < t.column_count(); ++c) out += (c ? " | " : "") + t.label(c);
    for (std::size_t r = 0; r < t.row_count(); ++r) {
        out += "\n";
        for (std::size_t c = 0; c < t.column_count(); ++c) {
            if (c) out += " | ";
            if (t.kind(r, c) == CellKind::Empty) out += "<vuota>";
            else if (t.kind(r, c) == CellKind::Text) out += "'" + std::string(t.text(r, c)) + "'";
            else out += "<non testo>";
        }
    }
    return out;
}

/// An export as a management or accounting program writes it, with the
/// table it reads as.
struct TextExport {
    std::string file_name;
    std::string bytes;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> rows;  // "" is an empty cell
};

/// The three shapes users compare most: ';' in Windows-1252 with accented
/// names and quoted fields holding ';' and line breaks (CRLF, as Windows
/// programs write); ',' in UTF-8 with its byte-order mark; tabs in UTF-16
/// ("Unicode text", as Excel saves it). Keys 00123 and 00125 are in all three.
inline std::vector<TextExport> typical_exports() {
    return {
        {"clienti gestionale.csv",
         "Codice;Ragione sociale;Citt\xE0;Note\r\n"
         "00123;\"Caff\xE8 Niccol\xF2; & C.\";Forl\xEC;\"consegna\r\nal mattino\"\r\n"
         "00124;Pasticceria R\xE9;Cefal\xF9;\r\n"
         "00125;\"Societ\xE0 \"\"Il Faro\"\"\";Ch\xE2tillon;\"riga 1\r\nriga 2; fine\"\r\n",
         {"Codice", "Ragione sociale", "Città", "Note"},
         {{"00123", "Caffè Niccolò; & C.", "Forlì", "consegna\r\nal mattino"},
          {"00124", "Pasticceria Ré", "Cefalù", ""},
          {"00125", "Società \"Il Faro\"", "Châtillon", "riga 1\r\nriga 2; fine"}}},
        {"listino.csv",
         "\xEF\xBB\xBF" "Codice,Descrizione,Prezzo\n00123,\"Olio extravergine, 1 l\",\"1.234,56\"\n"
         "00126,P\xC3\xA2t\xC3\xA9,\"3,10\"\n00125,,0\n",
         {"Codice", "Descrizione", "Prezzo"},
         {{"00123", "Olio extravergine, 1 l", "1.234,56"}, {"00126", "Pâté", "3,10"}, {"00125", "", "0"}}},
        {"magazzino.txt",
         utf16("Codice\tQuantità\tMagazzino\r\n00123\t12\tBologna\r\n00125\t7\tMünchen\r\n"
               "00127\t1\tŁódź 😀\r\n"),
         {"Codice", "Quantità", "Magazzino"},
         {{"00123", "12", "Bologna"}, {"00125", "7", "München"}, {"00127", "1", "Łódź 😀"}}},
    };
}

}  // namespace brelvo::testing
