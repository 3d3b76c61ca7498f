// The rules section: comparison condition, shared case option and the two
// transformation panels.

#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::_build_options_section(const std::string& parent) {
    const std::string frame = parent + ".rules";
    tk({"ttk::labelframe", frame, "-text", "Regole di elaborazione e confronto"});
    tk({"pack", frame, "-fill", "x", "-pady", tcl::list({0, 10})});
}

void ExcelComparatorApp::_build_transform_panel(const std::string& parent, int column_index, const std::string& title,
                                                int file_num) {
    (void)parent;
    (void)column_index;
    (void)title;
    (void)file_num;
}

}  // namespace brelvo
