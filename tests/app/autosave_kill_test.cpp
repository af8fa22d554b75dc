// A program killed (kill -9) while it writes its recovery copy, then the
// next start of the window: nothing of the dead program stays in the
// recovery folder but a complete copy and its note, which are offered;
// a session still running keeps every file it has, even a copy it is
// writing at that moment.
#include "app/autosave.h"
#include "app/main_window.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/prompt.h"
#include "support/piped_child.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 800; // about 10 MB: a copy takes a while to write

void EnsureApp()
{
    if (QApplication::instance())
        return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "autosave_kill_test";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// One autosave_helper: a program with a session writing copies.
struct Session : mirel::test::PipedChild {
    std::string id; // "session-…"

    void Kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::fclose(out);
        pid = -1;
    }
};

Session StartSession(const fs::path& folder)
{
    Session s { mirel::test::StartPiped(AUTOSAVE_HELPER, { folder.string(), std::to_string(kPages) }), {} };
    const std::string ready = s.ReadLine();
    if (ready.rfind("ready ", 0) == 0)
        s.id = fs::path(ready.substr(6, ready.size() - 7)).stem().string();
    return s;
}

// The names of the files of a session in the folder.
std::set<std::string> FilesOf(const fs::path& folder, const std::string& id)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(id + ".") != std::string::npos)
            names.insert(name);
    }
    return names;
}

// The temporary of the copy being written, once it holds at least `bytes`.
std::optional<fs::path> TemporaryOf(const fs::path& folder, const std::string& id, uintmax_t bytes)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("." + id + ".qwd.~lz-", 0) == 0 && e.file_size(ec) >= bytes && !ec)
            return e.path();
    }
    return std::nullopt;
}

// Waits until the session writes a copy and has written a megabyte of it.
bool WaitForCopyBeingWritten(const fs::path& folder, const std::string& id)
{
    for (int i = 0; i < 60000; ++i) {
        if (TemporaryOf(folder, id, 1 << 20))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class AutoSaveKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(config.isValid() && state.isValid());
        qputenv("MIREL_CONFIG_DIR", config.path().toUtf8());
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        folder = mirel::RecoveryFolder();
        fs::create_directories(folder);
        scope = std::make_unique<mirel::ScopedPrompt>(prompt);
    }
    void TearDown() override
    {
        dead.Kill();
        running.Kill();
        scope.reset();
        qunsetenv("XDG_STATE_HOME");
    }

    // A session killed while it writes copy number `copies` (1: its first).
    void KillDuringCopy(int copies)
    {
        // Tried again should the kill come just after the rename.
        for (int attempt = 0; attempt < 5; ++attempt) {
            dead = StartSession(folder);
            ASSERT_FALSE(dead.id.empty());
            for (int i = 1; i < copies; ++i)
                ASSERT_EQ(dead.ReadLine(), "saved\n");
            ASSERT_TRUE(WaitForCopyBeingWritten(folder, dead.id));
            const std::string id = dead.id;
            dead.Kill();
            if (TemporaryOf(folder, id, 0) && (copies > 1 || !fs::exists(folder / (id + ".qwd")))) {
                dead.id = id;
                return;
            }
            for (const std::string& name : FilesOf(folder, id))
                fs::remove(folder / name);
        }
        FAIL() << "no kill came while the copy was written";
    }

    // A second program whose session is running and stopped (SIGSTOP)
    // while it writes its second copy: a lock, a note, a copy and a
    // temporary, all in use.
    void StopRunningSessionMidCopy()
    {
        running = StartSession(folder);
        ASSERT_FALSE(running.id.empty());
        ASSERT_EQ(running.ReadLine(), "saved\n");
        ASSERT_TRUE(WaitForCopyBeingWritten(folder, running.id));
        ::kill(running.pid, SIGSTOP);
        ASSERT_TRUE(TemporaryOf(folder, running.id, 0)) << "stopped after the copy was done";
    }

    // The start of the window: the offer of a copy, answered "以后再说";
    // returns the text of the box, empty when none was shown.
    QString StartAndAnswerLater()
    {
        mirel::MainWindow window;
        QString shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("以后再说"))
                    b->click();
        });
        answer.start(20);
        EXPECT_FALSE(window.OfferRecovery());
        return shown;
    }

    QTemporaryDir config;
    QTemporaryDir state;
    fs::path folder;
    mirel::ScriptedPrompt prompt;
    std::unique_ptr<mirel::ScopedPrompt> scope;
    Session dead;
    Session running;
};

TEST_F(AutoSaveKill, KillDuringTheFirstCopyLeavesNothingAfterTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StopRunningSessionMidCopy());
    const std::set<std::string> runningFiles = FilesOf(folder, running.id);
    ASSERT_EQ(runningFiles.size(), 4u) << "lock, note, copy and temporary";
    ASSERT_NO_FATAL_FAILURE(KillDuringCopy(1));
    const std::string id = dead.id;
    // What the kill left: the copy's temporary, the lock and the note.
    const std::set<std::string> debris = FilesOf(folder, id);
    ASSERT_TRUE(debris.contains(id + ".lock"));
    ASSERT_TRUE(debris.contains(id + ".ini"));
    ASSERT_FALSE(debris.contains(id + ".qwd"));

    // No whole copy: nothing is offered, and nothing of the dead program stays.
    EXPECT_EQ(StartAndAnswerLater(), QString());
    EXPECT_EQ(FilesOf(folder, id), std::set<std::string>());
    // The running session keeps everything, and its copy is not offered.
    EXPECT_EQ(FilesOf(folder, running.id), runningFiles);
    EXPECT_TRUE(mirel::FindRecoveryCopies(folder).empty());
    // It goes on and finishes the copy it was writing.
    ::kill(running.pid, SIGCONT);
    EXPECT_EQ(running.ReadLine(), "saved\n");
}

TEST_F(AutoSaveKill, KillDuringALaterCopyKeepsTheLastWholeCopyOffered)
{
    ASSERT_NO_FATAL_FAILURE(StopRunningSessionMidCopy());
    const std::set<std::string> runningFiles = FilesOf(folder, running.id);
    ASSERT_NO_FATAL_FAILURE(KillDuringCopy(2));
    const std::string id = dead.id;
    ASSERT_EQ(FilesOf(folder, id).size(), 4u) << "lock, note, copy and temporary";

    const QString shown = StartAndAnswerLater();
    EXPECT_TRUE(shown.contains(QStringLiteral("/文档/报告.qwd"))) << shown.toStdString();
    // The copy and its note stay for the next start; the rest is gone.
    EXPECT_EQ(FilesOf(folder, id), (std::set<std::string> { id + ".ini", id + ".qwd" }));
    EXPECT_EQ(FilesOf(folder, running.id), runningFiles);
    const std::vector<mirel::RecoveryCopy> copies = mirel::FindRecoveryCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.front().copy, folder / (id + ".qwd"));
    EXPECT_EQ(copies.front().originalPath, "/文档/报告.qwd");
    // It is the whole document of the first copy.
    CMirelData back;
    ASSERT_TRUE(mirel::OpenNativeFile(copies.front().copy.string(), back).ok());
    EXPECT_EQ(back.GetWorkForm(0)->PageCount(), kPages);

    // Once the running program ends without closing, its copy is offered too.
    ::kill(running.pid, SIGCONT);
    ASSERT_EQ(running.ReadLine(), "saved\n");
    running.Kill();
    EXPECT_EQ(mirel::FindRecoveryCopies(folder).size(), 2u);
}

// A copy whose note is missing (an older program, a note removed by hand)
// is still offered, as a document never saved, rather than left for ever.
TEST(AutoSaveSweep, CopyWithoutItsNoteIsOfferedAndStrayFilesOfEndedSessionsGo)
{
    EnsureApp();
    QTemporaryDir dir;
    const fs::path folder = dir.filePath(QStringLiteral("recovery")).toStdString();
    CMirelData doc;
    doc.SetPathName("/文档/原文件.qwd");
    std::string copyPath;
    {
        mirel::AutoSave session(folder);
        ASSERT_TRUE(session.Write(doc));
        copyPath = session.CopyPath().string();
    }
    fs::path note = copyPath;
    fs::remove(note.replace_extension(".ini"));
    // Files of another ended session, and one of no session at all.
    const auto touch = [&](const std::string& name) { std::ofstream(folder / name) << "x"; };
    touch("session-1-2.ini");
    touch("session-1-2.ini.Ab12Cd");
    touch("notes.txt");
    EXPECT_EQ(mirel::SweepRecoveryFolder(folder), 2);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string> { fs::path(copyPath).filename().string(), "notes.txt" }));
    const std::vector<mirel::RecoveryCopy> copies = mirel::FindRecoveryCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.front().originalPath, "");
    EXPECT_GT(copies.front().savedAtSeconds, 0);
}

} // namespace
