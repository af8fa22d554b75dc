/*
 * Checks TempFolder: each instance makes its own folder directly under the system temp directory
 * with mode 0700 and removes it with all contents when destroyed. Moving hands the folder over,
 * Remove deletes it early, and FilePath gives paths only for safe file names.
 */
#include "persist/remote/temp_folder.h"
#include "test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mirel {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsPrivateUniqueAndGoesWithItsContents)
{
    fs::path kept;
    {
        TempFolder a("download");
        TempFolder b("download");
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(b.ok());
        // Two instances with the same prefix still get different folders.
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(a.path().parent_path(), TempFolder::SystemTempDir());
        struct stat st { };
        ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
        // Only the owner's read, write and execute bits are set; group and others get nothing.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        test::WriteFile(a.path() / "doc.qwd", "bytes");
        // A file in a nested folder shows that removal is recursive.
        test::WriteFile(a.path() / "sub" / "deep.bin", "more");
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, MoveHandsOverTheFolder)
{
    TempFolder a("move");
    const fs::path path = a.path();
    TempFolder b(std::move(a));
    // The moved-from object no longer holds a folder.
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(b.path(), path);
    TempFolder c("other");
    const fs::path replaced = c.path();
    // Move assignment removes the folder the target held before taking over the new one.
    c = std::move(b);
    EXPECT_FALSE(fs::exists(replaced)); // the folder it held before is removed
    EXPECT_TRUE(fs::exists(path));
    // Remove deletes the folder at once, before the destructor runs.
    c.Remove();
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFolder, FilePathAcceptsOnlySafeNames)
{
    TempFolder folder("names");
    ASSERT_TRUE(folder.FilePath("report.qwd").has_value());
    EXPECT_EQ(*folder.FilePath("report.qwd"), folder.path() / "report.qwd");
    // The same rules as IsSafeLocalName: empty, dot names, separators, a colon and '..' give no
    // path.
    for (const char* bad : { "", ".", "..", "../x", "a/b", "a\\b", "c:x", "a..b" }) {
        EXPECT_FALSE(folder.FilePath(bad).has_value()) << bad;
    }
}

TEST(TempFolder, FailsCleanlyUnderAMissingParent)
{
    // The parent folder is given explicitly; when it does not exist, ok() is false and FilePath
    // returns nothing.
    TempFolder folder(fs::path("/nonexistent-parent-for-mirel-test"), "x");
    EXPECT_FALSE(folder.ok());
    EXPECT_FALSE(folder.FilePath("a.qwd").has_value());
}

} // namespace
} // namespace mirel
