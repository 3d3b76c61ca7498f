#include "workbook/write/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/failure_of.hpp"
#include "support/scratch_dir.hpp"
#include "workbook/failure.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

using testing::failure_of;

namespace fs = std::filesystem;
using testing::in_child;
using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// Writes `content` to `path` the way the writer does.
void replace_with(const std::string& path, const std::string& content) {
    const WriteTarget target = examine_target(path);
    TempFile temp(target);
    write_bytes(temp.path(), content);
    temp.finish();
    temp.commit();
}

std::string failure_of(const std::string& path) {
    return testing::failure_of([&] { replace_with(path, "new"); });
}

struct stat status_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

unsigned mode_of(const std::string& path) { return status_of(path).st_mode & 07777; }

// A file shared as 0640 stays 0640, a private one 0600, a read-only one
// read-only. The set-user-ID, set-group-ID and sticky bits are not carried
// over to a data file.
TEST(AtomicFile, AReplacedFileKeepsItsPermissionBits) {
    struct Case {
        unsigned before, after;
    } cases[] = {{0640, 0640}, {0600, 0600}, {0664, 0664}, {0444, 0444}, {0755, 0755}, {06755, 0755}, {01644, 0644}};
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    for (const auto& c : cases) {
        write_bytes(target, "old");
        ASSERT_EQ(chmod(target.c_str(), c.before), 0);
        replace_with(target, "new");
        EXPECT_EQ(read_bytes(target), "new") << std::oct << c.before;
        EXPECT_EQ(mode_of(target), c.after) << std::oct << c.before;
        EXPECT_EQ(dir.listing(), "out.xlsx;");
    }
}

// Root may give the new file the old one's owner and group as well, so that
// a file root replaces for a user stays the user's.
TEST(AtomicFile, AReplacedFileKeepsItsOwnerAndGroupWhereAllowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "old");
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    replace_with(target, "new");
    const struct stat st = status_of(target);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// With nothing to replace, the file gets what any new file gets: 0666 less
// the umask. The umask is the process's own, so each runs in a child.
TEST(AtomicFile, ANewFileGetsThePermissionsOfAnyNewFile) {
    ScratchDir dir;
    for (const unsigned mask : {022u, 027u, 077u, 0u}) {
        const std::string target = dir / ("new_" + std::to_string(mask) + ".xlsx");
        const std::string report = in_child([&] {
            umask(static_cast<mode_t>(mask));
            replace_with(target, "new");
            return std::string("written");
        });
        ASSERT_EQ(report, "written");
        EXPECT_EQ(mode_of(target), 0666u & ~mask) << "umask " << std::oct << mask;
    }
}

// While it is written the content is the owner's alone, whatever the file
// it replaces lets others do: the permissions come once it is complete.
TEST(AtomicFile, TheTemporaryFileIsPrivateUntilFinished) {
    ScratchDir dir;
    const std::string target = dir / "out.xlsx";
    write_bytes(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    const WriteTarget t = examine_target(target);
    TempFile temp(t);
    EXPECT_EQ(mode_of(temp.path()), 0600u);
    write_bytes(temp.path(), "new");
    temp.finish();
    EXPECT_EQ(mode_of(temp.path()), 0664u);
    temp.commit();
    EXPECT_EQ(read_bytes(target), "new");
}

// A link at the output path is followed, however it is spelled, and the
// file it leads to is replaced in that file's own folder: the link stays
// the same link, the file keeps its permissions, and no temporary file is
// left in either folder.
TEST(AtomicFile, ALinkIsFollowedAndStaysALink) {
    ScratchDir dir;
    const fs::path links = dir.path() / "collegamenti", files = dir.path() / "file condivisi";
    struct Case {
        const char* what;
        std::string link, points_to;
        std::string then_to;  // where `points_to`, itself a link, leads ("" when it is the file)
        std::string file, links_listing, files_listing;
    } cases[] = {
        {"relative, same folder", "a.xlsx", "vero.xlsx", "", (links / "vero.xlsx").string(), "a.xlsx;vero.xlsx;", ""},
        {"relative, other folder", "b.xlsx", "../file condivisi/b.xlsx", "", (files / "b.xlsx").string(), "b.xlsx;",
         "b.xlsx;"},
        {"absolute", "c.xlsx", (files / "c.xlsx").string(), "", (files / "c.xlsx").string(), "c.xlsx;", "c.xlsx;"},
        {"a chain of links", "d.xlsx", "d2.xlsx", "../file condivisi/d.xlsx", (files / "d.xlsx").string(),
         "d.xlsx;d2.xlsx;", "d.xlsx;"},
    };
    for (const auto& c : cases) {
        fs::remove_all(links);
        fs::remove_all(files);
        fs::create_directory(links);
        fs::create_directory(files);
        write_bytes(c.file, "old");
        ASSERT_EQ(chmod(c.file.c_str(), 0640), 0);
        fs::create_symlink(c.points_to, links / c.link);
        if (!c.then_to.empty()) fs::create_symlink(c.then_to, links / c.points_to);
        const std::string path = (links / c.link).string();

        replace_with(path, "new");
        EXPECT_TRUE(S_ISLNK(status_of(path).st_mode)) << c.what;
        EXPECT_EQ(fs::read_symlink(path).string(), c.points_to) << c.what;
        EXPECT_EQ(read_bytes(c.file), "new") << c.what;
        EXPECT_TRUE(S_ISREG(status_of(c.file).st_mode)) << c.what;
        EXPECT_EQ(mode_of(c.file), 0640u) << c.what;
        EXPECT_EQ(dir.listing(links), c.links_listing) << c.what;
        EXPECT_EQ(dir.listing(files), c.files_listing) << c.what;
    }
    // A link to a file not yet there makes the file.
    fs::create_symlink("nuovo.xlsx", links / "e.xlsx");
    replace_with((links / "e.xlsx").string(), "new");
    EXPECT_TRUE(S_ISLNK(status_of((links / "e.xlsx").string()).st_mode));
    EXPECT_EQ(read_bytes((links / "nuovo.xlsx").string()), "new");
}

TEST(AtomicFile, ALinkThatLeadsNowhereWritableIsRefusedWithoutCreatingAnything) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "cartella");
    fs::create_directory_symlink("cartella", dir.path() / "a_cartella.xlsx");
    fs::create_symlink("giro_b.xlsx", dir.path() / "giro_a.xlsx");
    fs::create_symlink("giro_a.xlsx", dir.path() / "giro_b.xlsx");
    fs::create_symlink("manca/out.xlsx", dir.path() / "a_manca.xlsx");
    struct Case {
        std::string path, message_part;
    } cases[] = {
        {dir / "a_cartella.xlsx", output_path_is_folder_message(dir / "a_cartella.xlsx")},
        {dir / "giro_a.xlsx", kTooManyLinksReason},
        {dir / "a_manca.xlsx", folder_missing_reason(dir / "manca")},
    };
    for (const auto& c : cases) {
        const std::string message = failure_of(c.path);
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.path << ": " << message;
        EXPECT_NE(message.find(c.path), std::string::npos) << "names the path as given: " << message;
    }
    EXPECT_EQ(dir.listing(), "a_cartella.xlsx;a_manca.xlsx;cartella;giro_a.xlsx;giro_b.xlsx;");
    EXPECT_EQ(dir.listing(dir.path() / "cartella"), "");
}

}  // namespace
}  // namespace brelvo
