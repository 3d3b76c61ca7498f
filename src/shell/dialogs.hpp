#pragma once
// The modal windows the program opens: file dialogs and message boxes. They
// are behind this interface so that tests answer them without a window.

#include <tcl.h>

#include <optional>
#include <string>
#include <vector>

namespace brelvo {

/// One entry of a file dialog's type list, e.g. "Excel files" with
/// {"*.xlsx", "*.xls", "*.xlsm"}.
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
};

/// The icon and meaning of a message box.
enum class BoxKind { Info, Warning, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// Asks for an existing file; nullopt when the user cancels.
    virtual std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) = 0;
    /// Asks for a file to write; nullopt when the user cancels.
    virtual std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                                 const std::string& default_extension,
                                                 const std::string& initial_file) = 0;
    /// Shows a message box with an OK button and returns once it is closed.
    virtual void message_box(BoxKind kind, const std::string& title, const std::string& text) = 0;
};

/// The toolkit's own dialogs (tk_getOpenFile, tk_getSaveFile, tk_messageBox),
/// owned by the main window.
class TkDialogs final : public Dialogs {
public:
    explicit TkDialogs(Tcl_Interp* interp) : interp_(interp) {}
    std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) override;
    std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                         const std::string& default_extension,
                                         const std::string& initial_file) override;
    void message_box(BoxKind kind, const std::string& title, const std::string& text) override;

private:
    Tcl_Interp* interp_;
};

}  // namespace brelvo
