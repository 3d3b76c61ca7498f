// Replacing a file on Windows: one that another program holds open (as
// Excel holds every workbook it shows) or that is marked read-only is
// refused with its own message, before anything is written and also when it
// becomes so while the new file is written; in every case the old file stays
// as it was and no temporary file is left behind.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.hpp"
#include "support/test_tables.hpp"
#include "workbook/failure.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/write/atomic_file.hpp"
#include "workbook/write/workbook_writer.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

constexpr const char* kOld = "il vecchio contenuto";

std::string contents(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A file opened the way Excel opens a workbook: others may read it, but not
// write, rename or delete it, while the handle lives.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : h_(CreateFileW(native_path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

class ReplaceOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = utf8_name(dir_.path()) + "/Utente àè";
        ASSERT_TRUE(fs::create_directory(native_path(folder_)));
        target_ = folder_ + "/Listino già pronto ✓.xlsx";
        std::ofstream(native_path(target_), std::ios::binary) << kOld;
    }
    void TearDown() override {
        SetFileAttributesW(native_path(target_).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    std::string write_failure() {
        try {
            write_table(target_, testing::column_table({testing::text("nuovo")}));
        } catch (const WorkbookError& e) {
            return e.what();
        }
        return "";
    }

    void expect_untouched() {
        EXPECT_EQ(contents(target_), kOld);
        EXPECT_EQ(entries_in(native_path(folder_)), 1u) << "a temporary or backup file was left behind";
    }

    ScratchDir dir_;
    std::string folder_, target_;
};

TEST_F(ReplaceOnWindows, AFileHeldOpenByAnotherProgramIsRefusedAndKept) {
    HeldOpen excel(target_);
    ASSERT_TRUE(excel.ok());
    const std::string message = write_failure();
    EXPECT_NE(message.find(kHeldOpenReason), std::string::npos) << message;
    EXPECT_NE(message.find("Listino già pronto ✓.xlsx"), std::string::npos) << message;
    excel.release();
    expect_untouched();
    // Closed, the same file is replaced.
    EXPECT_EQ(write_failure(), "");
    EXPECT_EQ(contents(target_).substr(0, 2), "PK");
    EXPECT_EQ(entries_in(native_path(folder_)), 1u);
}

TEST_F(ReplaceOnWindows, AReadOnlyFileIsRefusedAndKept) {
    ASSERT_TRUE(SetFileAttributesW(native_path(target_).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string message = write_failure();
    EXPECT_NE(message.find(kReadOnlyFileReason), std::string::npos) << message;
    expect_untouched();
    EXPECT_TRUE(GetFileAttributesW(native_path(target_).wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
}

// The other program may open the file after the checks, while the new one is
// being written: the replacement itself fails and the old file is kept.
TEST_F(ReplaceOnWindows, AFileOpenedWhileTheNewOneIsWrittenIsKept) {
    std::string message;
    {
        const WriteTarget target = examine_target(target_);
        TempFile temp(target);
        std::ofstream(native_path(temp.path()), std::ios::binary) << "il nuovo contenuto";
        temp.finish();
        HeldOpen excel(target_);
        ASSERT_TRUE(excel.ok());
        try {
            temp.commit();
        } catch (const WorkbookError& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find(kHeldOpenReason), std::string::npos) << message;
    expect_untouched();
}

TEST_F(ReplaceOnWindows, ANewFileIsMovedIntoPlace) {
    const std::string fresh = folder_ + "/Risultato ✓.xlsx";
    write_table(fresh, testing::column_table({testing::text("nuovo")}));
    EXPECT_EQ(contents(fresh).substr(0, 2), "PK");
    EXPECT_EQ(entries_in(native_path(folder_)), 2u);
}

}  // namespace
}  // namespace brelvo
