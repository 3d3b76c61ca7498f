// The key preview started by "Anteprima chiavi elaborate": the first keys of
// both files with the options of the moment, read from the stored tables.
// It writes nothing and changes no state.

#include <exception>
#include <string>

#include "compare/keys.hpp"
#include "compare/preview.hpp"
#include "compare/run_messages.hpp"
#include "shell/app.hpp"
#include "shell/busy_cursor.hpp"

namespace brelvo {

void ExcelComparatorApp::preview_transformed_values() {
    std::string text;
    try {
        {
            BusyCursor busy(root);  // gone before the box opens
            _validate();
            const KeyLabels columns1 = _key_labels(1);
            const KeyLabels columns2 = _key_labels(2);
            const bool case_insensitive = get_bool(field::case_insensitive);
            // Keys are derived from the stored tables themselves; nothing is
            // added to them.
            const KeyColumn keys1 = derive_keys(*table(1), columns1, 1, _key_options(1), case_insensitive);
            const KeyColumn keys2 = derive_keys(*table(2), columns2, 2, _key_options(2), case_insensitive);
            text = build_preview_text(columns1, keys1, columns2, keys2);
        }
        dialogs_.message_box(BoxKind::Info, APP_NAME, text);
        log(kPreviewDoneLog);
    } catch (const std::exception& e) {
        // The preview shows the message alone, then logs it once the box is closed.
        _show_error(e.what());
        log(preview_failure_log(e.what()));
    }
}

}  // namespace brelvo
