// Saving on a real file system: read-only files and folders, symbolic and
// hard links, modes and owners, and the temporaries an interrupted save
// leaves. Cases that need an unprivileged user run the save in a helper as
// "nobody" (setpriv) when the tests run as root, as the user itself
// otherwise.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "persist/remote/temp_folder.h"
#include "persist/save_temporaries.h"
#include "platform/messages.h"
#include "support/scratch_dir.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace mirel;

namespace {

class SaveFile : public ::testing::Test {
protected:
    std::string P(const std::string& name) const { return scratch_.P(name); }
    static std::string Read(const std::string& path) { return test::ScratchDir::Read(path); }
    static void Write(const std::string& path, const std::string& bytes) { test::ScratchDir::Write(path, bytes); }
    static std::string DocumentNamed(const std::string& name)
    {
        CMirelData doc;
        doc.GetWorkForm(0)->name = name;
        return NativeBytes(doc);
    }
    static std::set<std::string> Entries(const fs::path& dir)
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }

    test::ScratchDir scratch_ { "mirel-save" };
    const fs::path& dir_ = scratch_.path();
};

// The unprivileged user the helper runs as: "nobody" under root, else the
// user running the tests. Empty when neither can be arranged.
struct User {
    uid_t uid = 0;
    gid_t gid = 0;
    bool viaSetpriv = false;
};
std::optional<User> UnprivilegedUser()
{
    if (::geteuid() != 0)
        return User { ::geteuid(), ::getegid(), false };
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || ::access("/usr/bin/setpriv", X_OK) != 0)
        return std::nullopt;
    return User { pw->pw_uid, pw->pw_gid, true };
}

// Runs the helper saving FILE as the unprivileged user; its output.
std::string SaveAs(const User& user, const std::string& file, const std::string& name)
{
    std::string cmd;
    if (user.viaSetpriv)
        cmd = "/usr/bin/setpriv --reuid=" + std::to_string(user.uid) + " --regid=" + std::to_string(user.gid)
            + " --clear-groups env HOME=/nonexistent ";
    cmd += std::string("'") + SAVE_HELPER + "' '" + file + "' '" + name + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf {};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
            out.append(buf.data(), n);
        ::pclose(pipe);
    }
    return out;
}

void Own(const fs::path& p, const User& u)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(p.c_str(), u.uid, u.gid), 0) << p;
    }
}

} // namespace

// A read-only file in a writable folder is not replaced: the save is
// refused with the message for files that cannot be written, and the file
// and its folder stay as they were.
TEST_F(SaveFile, ReadOnlyFileIsRefused)
{
    const std::optional<User> user = UnprivilegedUser();
    if (!user)
        GTEST_SKIP() << "no unprivileged user (not root and no setpriv)";
    const std::string file = P("ro.qwd");
    const std::string before = DocumentNamed("old");
    Write(file, before);
    Own(dir_, *user);
    Own(file, *user);
    ::chmod(file.c_str(), 0444);
    const std::string out = SaveAs(*user, file, "new");
    EXPECT_EQ(out, "failed: " + FormatText(Message(61732), std::array { MessageArg("ro.qwd") }) + "\n");
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(Entries(dir_), (std::set<std::string> { "ro.qwd" }));
}

// A writable file in a folder that may not be written is saved into the
// file itself; its mode, owner and group stay, nothing is left anywhere.
TEST_F(SaveFile, WritableFileInReadOnlyFolderIsSavedInPlace)
{
    const std::optional<User> user = UnprivilegedUser();
    if (!user)
        GTEST_SKIP() << "no unprivileged user (not root and no setpriv)";
    const fs::path folder = dir_ / "locked";
    fs::create_directories(folder);
    const std::string file = (folder / "doc.qwd").string();
    Write(file, DocumentNamed("old") + std::string(5000, 'x')); // longer than the new content
    Own(dir_, *user);
    Own(folder, *user);
    Own(file, *user);
    ::chmod(file.c_str(), 0640);
    ::chmod(folder.c_str(), 0555);
    struct stat before { };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string out = SaveAs(*user, file, "new");
    EXPECT_EQ(out, "ok\n");
    EXPECT_EQ(Read(file), DocumentNamed("new"));
    struct stat after { };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Entries(folder), (std::set<std::string> { "doc.qwd" }));
    // The copy of the old content is gone again.
    const fs::path backups = TempFolder::SystemTempDir() / ("lanzhou-backups-" + std::to_string(user->uid));
    if (user->viaSetpriv && fs::exists(backups)) {
        EXPECT_TRUE(fs::is_empty(backups));
    }
    // A new file in that folder cannot be made: the message says so.
    const std::string refused = SaveAs(*user, (folder / "new.qwd").string(), "x");
    EXPECT_EQ(refused, "failed: " + FormatText(Message(61732), std::array { MessageArg("new.qwd") }) + "\n");
}

// A file whose group the user cannot give a new file keeps its group: it is
// saved in place rather than replaced.
TEST_F(SaveFile, OwnerAndGroupStay)
{
    const std::optional<User> user = UnprivilegedUser();
    if (!user || !user->viaSetpriv)
        GTEST_SKIP() << "needs root to give a file a group its owner is not in";
    const std::string file = P("shared.qwd");
    Write(file, DocumentNamed("old"));
    Own(dir_, *user);
    ASSERT_EQ(::chown(file.c_str(), user->uid, 0), 0); // group root
    ::chmod(file.c_str(), 0664);
    EXPECT_EQ(SaveAs(*user, file, "new"), "ok\n");
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user->uid);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(Read(file), DocumentNamed("new"));

    // Root saving a user's file keeps it the user's.
    const std::string theirs = P("theirs.qwd");
    Write(theirs, DocumentNamed("old"));
    Own(theirs, *user);
    ::chmod(theirs.c_str(), 0600);
    CMirelData doc;
    ASSERT_TRUE(SaveNativeFile(theirs, doc).ok());
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user->uid);
    EXPECT_EQ(st.st_gid, user->gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A symbolic link is followed: the file it leads to gets the new content
// and the link stays a link; temporaries go in neither folder.
TEST_F(SaveFile, SymbolicLinkIsFollowed)
{
    fs::create_directories(dir_ / "real");
    fs::create_directories(dir_ / "links");
    const std::string target = P("real/doc.qwd");
    Write(target, DocumentNamed("old"));
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("../real/doc.qwd", dir_ / "links" / "doc.qwd");
    fs::create_symlink("doc.qwd", dir_ / "links" / "again.qwd"); // a link to a link

    CMirelData doc;
    doc.GetWorkForm(0)->name = "new";
    ASSERT_TRUE(SaveNativeFile(P("links/again.qwd"), doc).ok());
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "doc.qwd"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "again.qwd"));
    EXPECT_EQ(Read(target), DocumentNamed("new"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(dir_ / "real"), (std::set<std::string> { "doc.qwd" }));
    EXPECT_EQ(Entries(dir_ / "links"), (std::set<std::string> { "doc.qwd", "again.qwd" }));
    EXPECT_EQ(doc.GetPathName(), P("links/again.qwd"));

    // A link to a file not there yet makes that file.
    fs::create_symlink("../real/fresh.qwd", dir_ / "links" / "fresh.qwd");
    ASSERT_TRUE(SaveNativeFile(P("links/fresh.qwd"), doc).ok());
    EXPECT_EQ(Read(P("real/fresh.qwd")), DocumentNamed("new"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "fresh.qwd"));
}

// A file with several hard links is saved into itself: every name shows
// the new content.
TEST_F(SaveFile, HardLinksKeepSharingTheContent)
{
    const std::string file = P("doc.qwd");
    Write(file, DocumentNamed("old"));
    fs::create_hard_link(file, P("second.qwd"));
    CMirelData doc;
    doc.GetWorkForm(0)->name = "new";
    ASSERT_TRUE(SaveNativeFile(file, doc).ok());
    EXPECT_EQ(Read(P("second.qwd")), DocumentNamed("new"));
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(Entries(dir_), (std::set<std::string> { "doc.qwd", "second.qwd" }));
}

// Stale temporaries of our pattern are swept before a save; one a running
// save holds, files of other names and other users' files stay.
TEST_F(SaveFile, StaleTemporariesAreSweptAndNothingElse)
{
    const std::string doc = P("doc.qwd");
    Write(doc, DocumentNamed("old"));
    const std::vector<std::string> stale = { ".doc.qwd.~lz-a1B2c3", ".other.qwd.~lz-ZZZZZZ" };
    const std::vector<std::string> kept = { "doc.qwd.~lz-a1B2c3", ".doc.qwd.~lz-abc", ".doc.qwd.~lz-abcdefg",
        ".doc.qwd.XXXXXX", "notes.txt", ".doc.qwd.~lz-held01" };
    for (const auto& n : stale)
        Write(P(n), "partial");
    for (const auto& n : kept)
        Write(P(n), "keep");
    fs::create_directories(P(".dir.qwd.~lz-folder")); // a folder of that name is no temporary
    // A temporary that a running save holds (another process's lock).
    const int held = ::open(P(".doc.qwd.~lz-held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(P(".doc.qwd.~lz-held01").c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    // Wait until the child holds the lock.
    for (int i = 0; i < 200 && ::flock(held, LOCK_EX | LOCK_NB) == 0; ++i) {
        ::flock(held, LOCK_UN);
        ::usleep(10000);
    }
    ::close(held);
    // Another user's temporary (needs root to make).
    const std::optional<User> user = UnprivilegedUser();
    if (user && user->viaSetpriv) {
        Write(P(".theirs.qwd.~lz-qwerty"), "theirs");
        Own(P(".theirs.qwd.~lz-qwerty"), *user);
    }

    CMirelData fresh;
    ASSERT_TRUE(SaveNativeFile(doc, fresh).ok());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    for (const auto& n : stale)
        EXPECT_FALSE(fs::exists(P(n))) << n;
    for (const auto& n : kept)
        EXPECT_TRUE(fs::exists(P(n))) << n;
    EXPECT_TRUE(fs::is_directory(P(".dir.qwd.~lz-folder")));
    if (user && user->viaSetpriv) {
        EXPECT_TRUE(fs::exists(P(".theirs.qwd.~lz-qwerty")));
    }
    // Once its save is gone, the held one is stale too.
    EXPECT_EQ(SweepSaveTemporaries(dir_), 1);
    EXPECT_FALSE(fs::exists(P(".doc.qwd.~lz-held01")));
}

// Private folders left by a killed run go at the next start; a living one
// and folders of other names stay.
TEST_F(SaveFile, PrivateFoldersOfAKilledRunAreSwept)
{
    TempFolder living(dir_, "open");
    ASSERT_TRUE(living.ok());
    const pid_t child = ::fork();
    if (child == 0) {
        TempFolder dead(dir_, "open");
        std::ofstream(dead.path() / "download.qwd") << "partial";
        ::raise(SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    fs::create_directories(dir_ / "mirel-notours");
    fs::create_directories(dir_ / "someone-else");
    ASSERT_EQ(Entries(dir_).size(), 4u);

    EXPECT_EQ(TempFolder::SweepStale(dir_), 1);
    EXPECT_TRUE(fs::exists(living.path()));
    EXPECT_TRUE(fs::exists(dir_ / "mirel-notours"));
    EXPECT_TRUE(fs::exists(dir_ / "someone-else"));
    EXPECT_EQ(Entries(dir_).size(), 3u);
}
