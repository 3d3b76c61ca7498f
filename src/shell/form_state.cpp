#include "shell/form_state.hpp"

#include "shell/tcl_call.hpp"
#include "workbook/failure.hpp"

namespace brelvo {
namespace {

constexpr int kFlags = TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG;

[[noreturn]] void fail_with_result(Tcl_Interp* interp) {
    std::string message = tcl::to_utf8(Tcl_GetObjResult(interp));
    Tcl_ResetResult(interp);
    throw Failure(message);
}

}  // namespace

void FormState::create_fields() {
    tcl::call(interp_, {"namespace", "eval", std::string(ns), ""});
    for (const TextField& f : field::all_text) set_text(f, f.initial);
    for (const BoolField& f : field::all_bool) set_bool(f, f.initial);
}

Tcl_Obj* FormState::read(std::string_view name) const {
    const std::string var = qualified(name);
    Tcl_Obj* value = Tcl_GetVar2Ex(interp_, var.c_str(), nullptr, kFlags);
    if (!value) fail_with_result(interp_);
    return value;
}

void FormState::write(std::string_view name, Tcl_Obj* value) {
    const std::string var = qualified(name);
    tcl::Obj hold(value);  // released on every path, also when the write fails
    if (!Tcl_SetVar2Ex(interp_, var.c_str(), nullptr, value, kFlags)) fail_with_result(interp_);
}

std::string FormState::get_text(TextField f) const { return tcl::to_utf8(read(f.name)); }

void FormState::set_text(TextField f, std::string_view value) { write(f.name, tcl::to_obj(value).get()); }

bool FormState::get_bool(BoolField f) const {
    int value = 0;
    if (Tcl_GetBooleanFromObj(interp_, read(f.name), &value) != TCL_OK) fail_with_result(interp_);
    return value != 0;
}

void FormState::set_bool(BoolField f, bool value) { write(f.name, Tcl_NewBooleanObj(value ? 1 : 0)); }

}  // namespace brelvo
