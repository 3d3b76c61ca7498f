// Follows the user guide's worked example in the real window and takes its
// screenshots. The file dialogs are answered with the example paths, as the
// user would pick them; every message box is shown for real, photographed
// when the guide wants it, and then closed as with its OK button.
//
// Usage (under an X server of its own, see scripts/guide-screenshots.sh; the
// window fills the screen, as maximised):
//   brelvo_guide_screenshots <examples dir> <output dir for workbooks> <dir for PNGs>

#include <sys/wait.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/app_icon.hpp"
#include "shell/dialogs.hpp"
#include "shell/tcl_call.hpp"

namespace {

using brelvo::ExcelComparatorApp;
namespace field = brelvo::field;

/// Runs `import -window root <png>`: the whole screen, which is the window.
void screenshot(Tcl_Interp* interp, const std::string& png) {
    brelvo::tcl::call(interp, {"update"});
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("import", "import", "-window", "root", png.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "screenshot %s failed\n", png.c_str());
        std::exit(1);
    }
    std::printf("wrote %s\n", png.c_str());
}

/// The user's answers to the dialogs, in the order the guide asks for them.
class GuideDialogs final : public brelvo::Dialogs {
public:
    explicit GuideDialogs(Tcl_Interp* interp) : interp_(interp), tk_(interp) {}

    std::deque<std::string> open_answers;
    std::deque<std::string> save_answers;
    /// When set, the next message box is photographed into this file.
    std::optional<std::string> shoot_next_box;
    std::vector<std::string> boxes;  // every box text, for the report

    std::optional<std::string> open_file(const std::string&, const std::vector<brelvo::FileFilter>&) override {
        return next(open_answers);
    }
    std::optional<std::string> save_file(const std::string&, const std::vector<brelvo::FileFilter>&,
                                         const std::string&, const std::string&) override {
        return next(save_answers);
    }
    void message_box(brelvo::BoxKind kind, const std::string& title, const std::string& text) override {
        boxes.push_back(text);
        Tcl_CreateTimerHandler(400, &GuideDialogs::photograph_and_close, this);
        tk_.message_box(kind, title, text);
    }

private:
    static std::optional<std::string> next(std::deque<std::string>& answers) {
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    static void photograph_and_close(ClientData data) {
        auto* self = static_cast<GuideDialogs*>(data);
        if (self->shoot_next_box) {
            screenshot(self->interp_, *self->shoot_next_box);
            self->shoot_next_box.reset();
        }
        // What the box's OK button does.
        brelvo::tcl::call(self->interp_, {"set", "::tk::Priv(button)", "ok"});
    }

    Tcl_Interp* interp_;
    brelvo::TkDialogs tk_;
};

void settle(Tcl_Interp* interp) { brelvo::tcl::call(interp, {"update"}); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <examples dir> <output dir> <png dir>\n", argv[0]);
        return 2;
    }
    const std::string examples = argv[1], out = argv[2], png = argv[3];

    Tcl_FindExecutable(argv[0]);
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
        std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        return 1;
    }
    brelvo::tcl::call(interp, {"ttk::style", "theme", "use", "clam"});
    brelvo::set_app_icon(interp);
    {
        GuideDialogs dialogs(interp);
        ExcelComparatorApp app(interp, dialogs);
        // Without a window manager nothing maximises the window: fill the
        // screen as the maximised window would.
        const std::string screen = brelvo::tcl::call_text(interp, {"winfo", "screenwidth", "."}) + "x" +
                                   brelvo::tcl::call_text(interp, {"winfo", "screenheight", "."}) + "+0+0";
        brelvo::tcl::call(interp, {"wm", "geometry", ".", screen});
        settle(interp);
        // The output file, chosen through the save dialog as the user does.
        const auto choose_output = [&](const char* name) {
            dialogs.save_answers = {out + "/" + name};
            app.select_output_file();
        };

        // Preparation: both lists, the first output file, the key preview.
        dialogs.open_answers = {examples + "/listino_fornitore.xlsx", examples + "/listino_magazzino.xlsx"};
        app.select_file(1);
        app.select_file(2);
        choose_output("codici_comuni.xlsx");
        screenshot(interp, png + "/guida_finestra.png");
        dialogs.shoot_next_box = png + "/guida_anteprima.png";
        app.preview_transformed_values();

        // 1. Codes in both lists.
        dialogs.shoot_next_box = png + "/guida_risultato.png";
        app.run_comparison();

        // 2. Codes of one list missing from the other.
        app.set_text(field::compare_mode, "different");
        choose_output("codici_mancanti.xlsx");
        app.run_comparison();
        app.set_text(field::output_mode, "matched_file2");
        choose_output("mancanti_dal_fornitore.xlsx");
        app.run_comparison();

        // 3. Joins.
        app.set_text(field::output_mode, "joined");
        app.set_text(field::compare_mode, "equal");
        app.set_text(field::join_mode, "inner");
        choose_output("join_comuni.xlsx");
        app.run_comparison();
        app.set_text(field::compare_mode, "different");
        app.set_text(field::join_mode, "outer");
        choose_output("join_differenze.xlsx");
        app.run_comparison();
        // The lookup: every supplier row, with the warehouse's columns where the code exists.
        app.set_text(field::compare_mode, "all");
        app.set_text(field::join_mode, "left");
        choose_output("tutti_gli_articoli.xlsx");
        app.run_comparison();
        // After the run: the choices and, in the log, what they produced.
        screenshot(interp, png + "/guida_tutte_le_righe.png");

        // 4. Digits only, in both files.
        app.set_text(field::output_mode, "matched_file1");
        app.set_text(field::compare_mode, "equal");
        for (int n : {1, 2}) {
            app.set_bool(field::regex_enabled(n), true);
            app.set_text(field::regex_pattern(n), "[^0-9]");
            app.set_text(field::regex_repl(n), "");
        }
        choose_output("solo_cifre.xlsx");
        dialogs.shoot_next_box = png + "/guida_regex.png";
        app.preview_transformed_values();
        app.run_comparison();
        app.set_text(field::compare_mode, "different");
        choose_output("solo_cifre_mancanti.xlsx");
        app.run_comparison();

        // 5. The change report, with the initial key rules again.
        for (int n : {1, 2}) app.set_bool(field::regex_enabled(n), false);
        app.set_text(field::output_mode, "differences");
        choose_output("report_differenze.xlsx");
        app.run_comparison();

        // 6. A key of two columns: supplier and code.
        app.reset_form();
        dialogs.open_answers = {examples + "/prezzi_fornitori_2024.xlsx", examples + "/prezzi_fornitori_2025.xlsx"};
        app.select_file(1);
        app.select_file(2);
        for (const char* combo : {ExcelComparatorApp::column1_2_combo, ExcelComparatorApp::column2_2_combo}) {
            brelvo::tcl::call(interp, {combo, "set", "Codice"});  // as picked in the drop-down
        }
        app.set_text(field::output_mode, "joined");
        app.set_text(field::join_mode, "inner");
        choose_output("join_fornitori.xlsx");
        dialogs.shoot_next_box = png + "/guida_chiavi.png";
        app.preview_transformed_values();
        app.run_comparison();
        app.set_text(field::compare_mode, "different");
        app.set_text(field::join_mode, "outer");
        choose_output("join_fornitori_differenze.xlsx");
        app.run_comparison();

        for (const std::string& box : dialogs.boxes) std::printf("box: %s\n---\n", box.c_str());
    }
    Tcl_DeleteInterp(interp);
    return 0;
}
