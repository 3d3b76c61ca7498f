// The run through the real window when the output cannot be written (folder
// missing, read-only or not a folder, the path a folder, the disk full), with
// hostile texts in every cell and label, and over many runs in one process:
// each failure ends in its box and log entries, nothing existing is touched,
// the next run works, texts are written back unchanged and memory stays flat.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#if defined(__SANITIZE_ADDRESS__)
// Declared here because GCC ships the sanitizer runtime without this header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/crafted_xlsx.hpp"
#include "support/loaded_app_fixture.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo::test {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

SheetTable keyed_table(std::size_t rows, const std::string& prefix) {
    std::vector<std::vector<CellValue>> cells;
    for (std::size_t i = 0; i < rows; ++i)
        cells.push_back({prefix + std::to_string(i % 97), static_cast<std::int64_t>(i), std::string(30, 'v')});
    return testing::make_table({"Codice", "Numero", "Testo"}, cells);
}

class RunRobustnessTest : public LoadedAppTest {
protected:
    void SetUp() override {
        LoadedAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        load_pair(keyed_table(2000, "K"), keyed_table(500, "K"));
        inputs_ = {read_bytes(scratch() / "file1.xlsx"), read_bytes(scratch() / "file2.xlsx")};
    }
    void TearDown() override {
        if (!IsSkipped() && !inputs_.empty()) {
            EXPECT_TRUE(read_bytes(scratch() / "file1.xlsx") == inputs_[0]) << "file 1 changed";
            EXPECT_TRUE(read_bytes(scratch() / "file2.xlsx") == inputs_[1]) << "file 2 changed";
        }
        LoadedAppTest::TearDown();
    }

    /// Runs to `path` and expects the failure path with a message that
    /// starts with `message_start`; returns the message.
    std::string expect_failed_run(const std::string& path, const std::string& message_start) {
        app().set_text(field::output_path, path);
        const std::string before = log_contents();
        dialogs().calls.clear();
        app().run_comparison();
        const std::string logged = log_since(before);
        const std::string head = "Avvio elaborazione...\nErrore durante l'elaborazione: ";
        EXPECT_EQ(logged.rfind(head, 0), 0u) << logged;
        const std::string message = logged.substr(head.size(), logged.find('\n', head.size()) - head.size());
        EXPECT_EQ(message.rfind(message_start, 0), 0u) << message;
        EXPECT_NE(logged.find("\nRapporto diagnostico\nTipo: WorkbookError\nMessaggio: " + message +
                              "\nFase: run_comparison / scrittura del file"),
                  std::string::npos)
            << logged;
        EXPECT_EQ(dialogs().calls.size(), 1u);
        if (!dialogs().calls.empty()) {
            EXPECT_EQ(dialogs().calls[0].box_kind, BoxKind::Error);
            EXPECT_EQ(dialogs().calls[0].text, "Errore durante l'elaborazione:\n" + message);
            EXPECT_EQ(dialogs().calls[0].log_at_call, log_contents()) << "the box comes after the entries";
        }
        return message;
    }
    /// A following run to a good path succeeds: the window is still usable.
    void expect_next_run_works() {
        const std::string good = scratch() / "dopo.xlsx";
        fs::remove(good);
        app().set_text(field::output_path, good);
        dialogs().calls.clear();
        app().run_comparison();
        ASSERT_EQ(dialogs().calls.size(), 1u);
        EXPECT_EQ(dialogs().calls[0].box_kind, BoxKind::Info) << dialogs().calls[0].text;
        EXPECT_EQ(read_sheet(good, list_sheets(good).at(0)).row_count(), 2000u);
    }

    std::vector<std::string> inputs_;
};

TEST_F(RunRobustnessTest, UnwritableOutputPathsFailClearlyAndTouchNothing) {
    const fs::path root = scratch().path();
    fs::create_directory(root / "cartella");
    write_bytes(scratch() / "cartella/tenere.xlsx", "dati dell'utente");
    write_bytes(scratch() / "file.txt", "un file");
    struct Case {
        std::string path, message_start;
    } cases[] = {
        {scratch() / "manca/output.xlsx",
         cannot_write_message(scratch() / "manca/output.xlsx", folder_missing_reason(scratch() / "manca"))},
        {scratch() / "manca/ancora/output.xlsx",
         cannot_write_message(scratch() / "manca/ancora/output.xlsx", folder_missing_reason(scratch() / "manca/ancora"))},
        {scratch() / "cartella", output_path_is_folder_message(scratch() / "cartella")},
        {scratch() / "cartella/", output_path_is_folder_message(scratch() / "cartella/")},
        {scratch() / "file.txt/output.xlsx",
         output_folder_not_folder_message(scratch() / "file.txt/output.xlsx", scratch() / "file.txt")},
    };
    const std::string listing = scratch().listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        expect_failed_run(c.path, c.message_start);
        EXPECT_EQ(scratch().listing(), listing);
        EXPECT_EQ(scratch().listing(root / "cartella"), "tenere.xlsx;");
        EXPECT_EQ(read_bytes(scratch() / "file.txt"), "un file");
        expect_next_run_works();
        fs::remove(scratch() / "dopo.xlsx");
    }
}

// Root writes through any permission bits, so a read-only folder is a
// read-only bind mount in a mount namespace of this test's own process
// (each test runs in a process of its own). Without the right to mount, an
// ordinary user gets a folder without write permission instead.
TEST_F(RunRobustnessTest, ReadOnlyFolderKeepsTheExistingFile) {
    const fs::path folder = scratch().path() / "sola lettura";
    fs::create_directory(folder);
    const std::string target = (folder / "output.xlsx").string();
    write_bytes(target, "risultato di ieri");
    bool mounted = false;
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "running as root without the right to mount: cannot make a folder read-only";
        mounted = true;
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string message = expect_failed_run(target, "Impossibile");
    EXPECT_NE(message.find(mounted ? folder_read_only_medium_reason(folder.string()) : folder_not_writable_reason(folder.string())),
              std::string::npos)
        << message;
    EXPECT_EQ(read_bytes(target), "risultato di ieri");
    EXPECT_EQ(scratch().listing(folder), "output.xlsx;");
    expect_next_run_works();
    if (mounted) umount(folder.c_str());
    fs::permissions(folder, fs::perms::owner_all);
}

// A disk that fills up during the write: a tiny memory file system, and the
// file-size limit (with its signal ignored, so writes fail with EFBIG).
TEST_F(RunRobustnessTest, FullDiskDuringTheWriteKeepsTheExistingFile) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    {
        SCOPED_TRACE("file-size limit");
        const std::string target = scratch() / "limitato.xlsx";
        write_bytes(target, "risultato di ieri");
        struct rlimit small = saved;
        small.rlim_cur = 8 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string message = expect_failed_run(target, "Scrittura di");
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_NE(message.find(kFileTooLargeReason), std::string::npos) << message;
        EXPECT_EQ(read_bytes(target), "risultato di ieri");
        expect_next_run_works();
    }
    const fs::path disk = scratch().path() / "disco";
    fs::create_directory(disk);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=48k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here (needs the right to mount)";
    }
    SCOPED_TRACE("full tmpfs");
    const std::string target = (disk / "output.xlsx").string();
    write_bytes(target, "risultato di ieri");
    const std::string message = expect_failed_run(target, "Scrittura di");
    EXPECT_NE(message.find("spazio su disco"), std::string::npos) << message;
    EXPECT_EQ(read_bytes(target), "risultato di ieri");
    EXPECT_EQ(scratch().listing(disk), "output.xlsx;");
    expect_next_run_works();
    umount(disk.c_str());
}

// Hostile texts in labels and cells of both files go through the window, the
// key rules and the writer, and come back from the written file unchanged.
TEST_F(RunRobustnessTest, HostileTextsAreWrittenBackUnchangedAndRunNothing) {
    tk({"proc", "::exit", "args", "lappend ::brelvo_trap exit"});
    tk({"proc", "::brelvo_var_trap", "args", "lappend ::brelvo_trap var"});
    tk({"set", "::x", "untouched"});
    tk({"trace", "add", "variable", "::x", tcl::list({"read", "write", "unset"}), "::brelvo_var_trap"});
    tk({"set", "::brelvo_trap", ""});
    const std::vector<std::string> texts{
        "[exit 3]", "$x ${x}", "{", "a\\b\\", "\"q\" 'r'", "tab\there\nline\x01\x1f\x7f",
        std::string("nul\0inside", 10), "שלום مرحبا", "😀 𝄞 𠀀", "=1+1", "_x0041_ escape-like",
        std::string(32767, 'z')};
    std::vector<std::string> labels{"[exit 3] label"};
    std::vector<std::string> header{"[exit 3] label"};
    for (const auto& t : texts) header.push_back(t.size() > 1000 ? t.substr(0, 255) : t + " h");
    std::vector<testing::CraftedSheet> sheet{{"[exit 3] $x {", {header}}};
    for (const auto& t : texts) {
        std::vector<std::string> row{t};
        for (std::size_t c = 1; c < header.size(); ++c) row.push_back(t);
        sheet[0].rows.push_back(row);
    }
    const std::string path1 = scratch() / "[exit 3] {uno}.xlsx", path2 = scratch() / "$x due\\.xlsx";
    write_bytes(path1, testing::crafted_xlsx(sheet));
    write_bytes(path2, testing::crafted_xlsx(sheet));
    load(1, path1);
    load(2, path2);
    EXPECT_EQ(app().get_text(field::column_name(1)), "[exit 3] label");
    app().set_bool(field::case_insensitive, false);
    app().set_bool(field::strip_spaces_1, false);
    app().set_bool(field::strip_spaces_2, false);
    for (const char* shape : {"matched_file1", "joined"}) {
        SCOPED_TRACE(shape);
        app().set_text(field::output_mode, shape);
        const std::string out_path = scratch() / "[exit 3] ${x} risultato.xlsx";
        app().set_text(field::output_path, out_path);
        dialogs().calls.clear();
        app().run_comparison();
        ASSERT_EQ(dialogs().calls.size(), 1u);
        ASSERT_EQ(dialogs().calls[0].box_kind, BoxKind::Info) << dialogs().calls[0].text;
        EXPECT_EQ(dialogs().calls[0].text, "File Excel generato correttamente.\n\nRighe prodotte: " +
                                               std::to_string(texts.size()) + "\nPercorso: " + out_path);
        const SheetTable out = read_sheet(out_path, list_sheets(out_path).at(0));
        ASSERT_EQ(out.row_count(), texts.size());
        const bool joined = std::string(shape) == "joined";
        const std::size_t key_col = out.column_index("brelvo_processed_key").value();
        // In a join each label of file 1 comes with "_file1", beside its twin of file 2.
        auto column_of = [&](const std::string& label, const char* suffix) {
            return out.column_index(joined ? label + suffix : label);
        };
        ASSERT_TRUE(column_of(header[0], "_file1").has_value());
        for (std::size_t r = 0; r < texts.size(); ++r) {
            EXPECT_EQ(out.value(r, key_col), CellValue{texts[r]}) << r;
            EXPECT_EQ(out.value(r, *column_of(header[0], "_file1")), CellValue{texts[r]}) << r;
        }
        for (std::size_t c = 1; c < header.size(); ++c) {
            const auto at = column_of(header[c], "_file1");
            ASSERT_TRUE(at.has_value()) << header[c];
            if (joined) {
                EXPECT_EQ(out.label(*at + 1), header[c] + "_file2");
            }
        }
    }
    // The preview shows the keys as themselves.
    dialogs().calls.clear();
    app().preview_transformed_values();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    const std::string shown = dialogs().boxes()[0].text;
    for (std::size_t r = 0; r < 10; ++r) EXPECT_NE(shown.find(texts[r]), std::string::npos) << r;
    EXPECT_EQ(tk({"set", "::brelvo_trap"}), "");
}

// Bytes of heap in use: the sanitizer's allocator counts its own (mallinfo2
// does not see it), glibc's otherwise.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Two hundred loads and runs in one process, alternating shapes, sheets and
// failures: after a warm-up the heap does not grow.
TEST_F(RunRobustnessTest, TwoHundredLoadsAndRunsKeepMemoryFlat) {
    const std::string wide = write_workbook("largo.xlsx", keyed_table(3000, "W"));
    const std::string bad = scratch() / "rotto.xlsx";
    write_bytes(bad, "PK\x03\x04 rotto");
    const char* shapes[] = {"matched_file1", "matched_file2", "joined"};
    const char* joins[] = {"left", "right", "inner", "outer"};
    std::size_t warm = 0, failures = 0;
    for (int i = 0; i < 200; ++i) {
        const std::size_t boxes = dialogs().boxes().size();
        switch (i % 5) {
            case 0: load(1, i % 10 == 0 ? wide : scratch() / "file1.xlsx"); break;
            case 1:
                dialogs().answers.push_back(bad);
                app().select_file(2);
                ++failures;
                break;
            case 2: load(2, scratch() / "file2.xlsx"); break;
            default: break;
        }
        app().set_text(field::output_mode, shapes[i % 3]);
        app().set_text(field::join_mode, joins[(i / 3) % 4]);
        app().set_text(field::compare_mode, i % 2 ? "different" : "equal");
        app().set_bool(field::regex_enabled_2, i % 7 == 3);  // pattern empty: a rule failure
        app().set_text(field::output_path, i % 11 == 5 ? scratch() / "manca/out.xlsx" : output_path());
        app().run_comparison();
        ASSERT_EQ(dialogs().boxes().size(), boxes + (i % 5 == 1 ? 2 : 1)) << i;
        // The log grows with every entry by design; it is cleared so that
        // only the program's own memory is measured.
        tk({ExcelComparatorApp::log_text, "delete", "1.0", "end"});
        dialogs().calls.clear();
        if (i == 49) {
            malloc_trim(0);
            warm = heap_in_use();
        }
    }
    malloc_trim(0);
    const std::size_t end = heap_in_use();
    EXPECT_GT(failures, 0u);
    // The loaded tables are the same size at both moments; anything beyond a
    // small allowance is memory kept by runs or loads that should have gone.
    EXPECT_LT(end, warm + 2 * 1024 * 1024) << "heap after warm-up " << warm << ", at the end " << end;
}

}  // namespace
}  // namespace brelvo::test
