// The comparison run started by "Avvia".

#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::run_comparison() {}

}  // namespace brelvo
