#include "shell/dialogs.hpp"

#include "shell/tcl_call.hpp"

namespace brelvo {
namespace {

tcl::Obj filter_list(const std::vector<FileFilter>& filters) {
    tcl::Obj result(Tcl_NewListObj(0, nullptr));
    for (const FileFilter& f : filters) {
        tcl::Obj entry = tcl::list({f.label, tcl::text_list(f.patterns)});
        Tcl_ListObjAppendElement(nullptr, result.get(), entry.get());
    }
    return result;
}

std::optional<std::string> chosen(std::string path) {
    if (path.empty()) return std::nullopt;  // the dialogs answer "" when cancelled
    return path;
}

const char* icon_name(BoxKind kind) {
    switch (kind) {
        case BoxKind::Info: return "info";
        case BoxKind::Warning: return "warning";
        case BoxKind::Error: return "error";
    }
    return "info";
}

}  // namespace

std::optional<std::string> TkDialogs::open_file(const std::string& title, const std::vector<FileFilter>& filters) {
    return chosen(tcl::call_text(interp_,
                                 {"tk_getOpenFile", "-parent", ".", "-title", title, "-filetypes", filter_list(filters)}));
}

std::optional<std::string> TkDialogs::save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& default_extension, const std::string& initial_file) {
    return chosen(tcl::call_text(interp_, {"tk_getSaveFile", "-parent", ".", "-title", title, "-filetypes",
                                           filter_list(filters), "-defaultextension", default_extension,
                                           "-initialfile", initial_file}));
}

void TkDialogs::message_box(BoxKind kind, const std::string& title, const std::string& text) {
    tcl::call(interp_, {"tk_messageBox", "-parent", ".", "-type", "ok", "-icon", icon_name(kind), "-title", title,
                        "-message", text});
}

}  // namespace brelvo
