// The key preview started by "Anteprima chiavi elaborate".

#include "shell/app.hpp"

namespace brelvo {

void ExcelComparatorApp::preview_transformed_values() {}

}  // namespace brelvo
