// The toolkit's own file dialogs, as Linux shows them: in Italian, like the
// rest of the window, the question before overwriting a file included. On
// Windows the system's dialogs are used, in the system's language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "shell/dialogs.hpp"
#include "support/scratch_dir.hpp"
#include "support/ui_fixture.hpp"

namespace brelvo::test {
namespace {

class TkDialogsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (tk({"tk", "windowingsystem"}) != "x11") GTEST_SKIP() << "the system's own dialogs are used here";
    }

    /// Runs `step` once the event loop of the dialog that is about to open
    /// is running (the dialogs are modal: they return only when answered).
    void when_shown(std::function<void()> step) {
        pending_.push_back(std::move(step));
        Tcl_CreateTimerHandler(200, &TkDialogsTest::run_pending, this);
    }
    std::string text_of(const std::string& widget) { return tk({widget, "cget", "-text"}); }

    static constexpr const char* kDialog = ".__tk_filedialog";

private:
    static void run_pending(ClientData data) {
        auto* self = static_cast<TkDialogsTest*>(data);
        std::function<void()> step = std::move(self->pending_.front());
        self->pending_.erase(self->pending_.begin());
        step();
    }
    std::vector<std::function<void()>> pending_;
};

TEST_F(TkDialogsTest, FileDialogsAndTheOverwriteQuestionSpeakItalian) {
    testing::ScratchDir scratch;
    const std::string existing = scratch / "risultato.xlsx";
    std::ofstream(existing) << "x";
    TkDialogs dialogs(interp());
    const std::string contents = std::string(kDialog) + ".contents.f2";

    std::map<std::string, std::string> open_texts;
    when_shown([&] {
        for (const char* part : {"lab", "lab2", "ok", "cancel"}) open_texts[part] = text_of(contents + "." + part);
        tk({contents + ".cancel", "invoke"});
    });
    EXPECT_EQ(dialogs.open_file("Seleziona File Excel 1", {{"Excel files", {"*.xlsx"}}}), std::nullopt);
    EXPECT_EQ(open_texts, (std::map<std::string, std::string>{
                              {"lab", "Nome del file:"}, {"lab2", "File di tipo:"}, {"ok", "Apri"}, {"cancel", "Annulla"}}));

    // Saving over an existing file asks first; "No" goes back to the dialog.
    std::string save_button, question, yes, no;
    when_shown([&] {
        save_button = text_of(contents + ".ok");
        tk({contents + ".ent", "delete", 0, "end"});
        tk({contents + ".ent", "insert", 0, existing});
        const std::string box = std::string(kDialog) + ".__tk__messagebox";
        when_shown([&, box] {
            question = text_of(box + ".msg");
            yes = text_of(box + ".yes");
            no = text_of(box + ".no");
            tk({box + ".no", "invoke"});
        });
        tk({contents + ".ok", "invoke"});
        tk({contents + ".cancel", "invoke"});
    });
    EXPECT_EQ(dialogs.save_file("Salva file Excel di output", {{"Excel", {"*.xlsx"}}}, ".xlsx", "uscita.xlsx"),
              std::nullopt);
    EXPECT_EQ(save_button, "Salva");
    EXPECT_EQ(question, "Il file \"" + existing + "\" esiste già.\nVuoi sovrascriverlo?");
    EXPECT_EQ(yes, "Sì");
    EXPECT_EQ(no, "No");
}

}  // namespace
}  // namespace brelvo::test
