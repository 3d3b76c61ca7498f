#pragma once
// The number formats of an OpenDocument spreadsheet, as Excel format codes:
// a cell's style (table:style-name, or its column's default cell style)
// names a data style (number:number-style, currency-style,
// percentage-style, date-style, time-style), in styles.xml or among the
// automatic styles of content.xml, which is turned into the Excel code that
// shows the value the same way ("#,##0.00\ [$€-410]", "dd/mm/yyyy"). A
// named style's data style is inherited by the styles that have it as
// parent.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workbook/table/number_formats.hpp"
#include "workbook/xml/xml_tokenizer.hpp"

namespace brelvo {

class OdsNumberStyles {
public:
    /// Reads the styles of the element whose start tag is current in `xml`
    /// (office:styles or office:automatic-styles), through its end tag.
    void read(XmlTokenizer& xml);

    /// The format id of each cell style that shows its numbers with a data
    /// style, its codes added to `formats`.
    std::unordered_map<std::string, FormatId> cell_formats(NumberFormats& formats) const;

private:
    struct DataStyle {
        std::string code;              // this style's own section
        std::string positive_map;      // the style applied to values >= 0 (style:map), if any
    };
    struct CellStyle {
        std::string data_style, parent;
    };
    void read_data_style(XmlTokenizer& xml);
    std::string code_of(const std::string& data_style) const;

    std::unordered_map<std::string, DataStyle> data_styles_;
    std::unordered_map<std::string, CellStyle> cell_styles_;
};

/// The Excel code of the data style whose start tag is current in `xml`
/// (read through its end tag); empty for a style with no number in it
/// (boolean, text). Exposed for tests.
std::string ods_data_style_code(XmlTokenizer& xml, std::string* positive_map = nullptr);

}  // namespace brelvo
