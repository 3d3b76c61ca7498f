#pragma once
// The one way the program talks to Tcl: commands are called with argument
// objects (Tcl_EvalObjv), never as scripts assembled from text, so a path,
// a cell or a typed value can never change what runs.
//
// Text crosses the boundary as standard UTF-8 in both directions. Tcl 8.6
// keeps strings internally in its own "modified UTF-8": NUL as C0 80 and
// characters outside the Basic Multilingual Plane as a surrogate pair of two
// 3-byte sequences. `to_obj` and `to_utf8` convert between the two forms.

#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brelvo::tcl {

/// An owned reference to a Tcl object (reference count held for the
/// lifetime of the wrapper).
class Obj {
public:
    Obj() = default;
    /// Takes a new reference to `obj` (may be null).
    explicit Obj(Tcl_Obj* obj) : obj_(obj) {
        if (obj_) Tcl_IncrRefCount(obj_);
    }
    Obj(const Obj& other) : Obj(other.obj_) {}
    Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
    Obj& operator=(Obj other) noexcept {
        std::swap(obj_, other.obj_);
        return *this;
    }
    ~Obj() {
        if (obj_) Tcl_DecrRefCount(obj_);
    }
    Tcl_Obj* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    Tcl_Obj* obj_ = nullptr;
};

/// A Tcl string object holding the UTF-8 text `utf8` (converted to Tcl's
/// internal form, so that it compares equal to the same text typed by the
/// user or produced by Tcl itself).
Obj to_obj(std::string_view utf8);
/// A Tcl integer object.
Obj to_obj(long value);
/// The text of `obj` as standard UTF-8 (4-byte sequences for characters
/// outside the BMP, a real NUL byte; a lone surrogate becomes U+FFFD).
std::string to_utf8(Tcl_Obj* obj);
inline std::string to_utf8(const Obj& obj) { return to_utf8(obj.get()); }

/// One argument of a command call: a text, a number or a ready object.
class Arg {
public:
    Arg(std::string_view text) : obj_(to_obj(text)) {}
    Arg(const char* text) : obj_(to_obj(std::string_view(text))) {}
    Arg(const std::string& text) : obj_(to_obj(std::string_view(text))) {}
    Arg(int value) : obj_(to_obj(static_cast<long>(value))) {}
    Arg(Obj obj) : obj_(std::move(obj)) {}
    const Obj& obj() const { return obj_; }

private:
    Obj obj_;
};

/// A Tcl list object of the given elements.
Obj list(std::initializer_list<Arg> elements);
/// A Tcl list object of texts.
Obj text_list(const std::vector<std::string>& elements);
/// The elements of the list `obj` as UTF-8 texts. Throws Failure when `obj`
/// is not a well-formed list.
std::vector<std::string> list_elements(Tcl_Interp* interp, Tcl_Obj* obj);

/// Calls one command in the global scope: the first argument is the command
/// name, the others its arguments, each passed as one object and never
/// parsed as script. Returns the command's result. Throws Failure carrying
/// Tcl's error message when the command fails.
Obj call(Tcl_Interp* interp, std::initializer_list<Arg> command);
/// The same with arguments collected at run time.
Obj call(Tcl_Interp* interp, const std::vector<Obj>& command);
/// `call` whose result is wanted as UTF-8 text.
std::string call_text(Tcl_Interp* interp, std::initializer_list<Arg> command);

/// The body of a command implemented in C++: receives the arguments after
/// the command name. A thrown exception becomes a Tcl error with its message.
using CommandBody = std::function<void(std::span<Tcl_Obj* const> args)>;

/// Commands created by one owner (Tcl_CreateObjCommand); they are deleted
/// from the interpreter when the registry is destroyed, and the registry
/// notices when the interpreter deletes them first.
class CommandRegistry {
public:
    explicit CommandRegistry(Tcl_Interp* interp);
    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;
    ~CommandRegistry();

    /// Creates (or replaces) the command `name` (fully qualified, e.g.
    /// "::brelvo::ui::reset_form") running `body`.
    void add(const std::string& name, CommandBody body);

    struct Entry;

private:
    Tcl_Interp* interp_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace brelvo::tcl
