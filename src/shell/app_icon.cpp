#include "shell/app_icon.hpp"

#include <string>
#include <vector>

#include "app_icon_data.hpp"

namespace brelvo {
namespace {

Tcl_Obj* word(const std::string& text) { return Tcl_NewStringObj(text.data(), static_cast<int>(text.size())); }

/// Runs one Tcl command given as separate words, so no word is ever parsed
/// as script. Returns whether the command succeeded.
bool eval_words(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& words) {
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    const int code = Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    return code == TCL_OK;
}

}  // namespace

bool set_app_icon(Tcl_Interp* interp) {
    std::vector<std::string> images;
    bool ok = true;
    for (const auto& png : app_icon_data::pngs) {
        std::string name = "brelvo_app_icon_" + std::to_string(png.size);
        Tcl_Obj* data = Tcl_NewByteArrayObj(png.bytes, static_cast<int>(png.length));
        ok = eval_words(interp, {word("image"), word("create"), word("photo"), word(name), word("-format"),
                                 word("png"), word("-data"), data});
        if (!ok) break;
        images.push_back(std::move(name));
    }
    if (ok) {
        std::vector<Tcl_Obj*> command{word("wm"), word("iconphoto"), word("."), word("-default")};
        for (const std::string& name : images) command.push_back(word(name));
        ok = eval_words(interp, command);
    }
    // The window manager and Tk's default for new toplevels hold copies of
    // the pixels, so the photo images are not needed any more.
    for (const std::string& name : images) eval_words(interp, {word("image"), word("delete"), word(name)});
    Tcl_ResetResult(interp);
    return ok;
}

}  // namespace brelvo
