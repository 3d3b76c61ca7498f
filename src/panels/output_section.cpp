// The output section: what the generated workbook holds and where it goes.

#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::_build_output_section(const std::string& parent) {
    const std::string frame = parent + ".output";
    tk({"ttk::labelframe", frame, "-text", "Output"});
    tk({"pack", frame, "-fill", "x", "-pady", tcl::list({0, 10})});
}

void ExcelComparatorApp::select_output_file() {}

}  // namespace brelvo
