// The frame's document commands: the modified prompt, new, open, save and
// page bitmaps, with scripted dialogs and real files.
#include "persist/file_dialogs.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "platform/muldiv.h"
#include "platform/prompt.h"
#include "render/page_export.h"
#include "view/frame/o_frame.h"
#include "view/page/work_form_view.h"
#include "view/view_support.h"

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// File names from a queue (nullopt: Cancel; an empty queue cancels), and
// what was asked, as the real dialogs would be asked.
class ScriptedDialogs : public FileDialogs {
public:
    // Records one question: save or open, the filter, and the extensions. The extensions stay
    // empty when a file is opened.
    struct Call {
        bool save = false;
        std::string filter;
        std::string extensions;
    };
    // Queueing nullopt means the user pressed Cancel at that question.
    void Queue(std::optional<std::string> reply) { replies_.push_back(std::move(reply)); }
    const std::vector<Call>& Calls() const { return calls_; }
    std::optional<std::string> AskOpenFileName(std::string_view filter) override
    {
        calls_.push_back({ false, std::string(filter), {} });
        return Next();
    }
    // A save reply is passed through WithDefaultExtension with the extensions the frame asked for.
    // For example, "page" in the export test ends as the page1.bmp to page3.bmp files.
    std::optional<std::string> AskSaveFileName(std::string_view filter, std::string_view extensions) override
    {
        calls_.push_back({ true, std::string(filter), std::string(extensions) });
        std::optional<std::string> reply = Next();
        if (reply)
            *reply = WithDefaultExtension(*reply, extensions);
        return reply;
    }

private:
    // Replies are taken from the front, in the order they were queued. With nothing left, the
    // answer is nullopt, the same as Cancel.
    std::optional<std::string> Next()
    {
        if (replies_.empty())
            return std::nullopt;
        std::optional<std::string> r = replies_.front();
        replies_.erase(replies_.begin());
        return r;
    }
    std::vector<std::optional<std::string>> replies_;
    std::vector<Call> calls_;
};

// Installs the given dialogs and puts the previous ones back when destroyed, so nested scopes
// unwind in order.
class ScopedDialogs {
public:
    explicit ScopedDialogs(FileDialogs& d)
        : previous_(SetCurrentFileDialogs(&d))
    {
    }
    ~ScopedDialogs() { SetCurrentFileDialogs(previous_); }

private:
    FileDialogs* previous_;
};

class FrameDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        frame = std::make_unique<COFrame>();
        frame->resize(1000, 700);
        doc = frame->GetDocumentData();
        // A temporary directory that could not be made stops the test before any file is written.
        ASSERT_TRUE(dir.isValid());
    }
    // The frame is released here, while the scripted prompt and dialogs declared after it are
    // still installed. Without this, the members would be destroyed in reverse order and the frame
    // would go last.
    void TearDown() override { frame.reset(); }
    std::string PathOf(const char* name) const
    {
        return (std::filesystem::path(dir.path().toStdString()) / name).string();
    }

    // The temporary directory is removed along with the fixture, so the files written in a test do
    // not outlive it.
    QTemporaryDir dir;
    std::unique_ptr<COFrame> frame;
    CMirelData* doc = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
    ScriptedDialogs chooser;
    ScopedDialogs chooserScope { chooser };
};

TEST_F(FrameDocumentTest, NewAsksToSaveAModifiedDocument)
{
    frame->InsertWorkForm(2);
    // Inserting a work form marks the document modified, so NewDocument has to ask.
    ASSERT_TRUE(doc->IsModified());
    // No: the changes go.
    prompt.QueueAnswer(PromptAnswer::No);
    EXPECT_TRUE(frame->NewDocument());
    // The first question is the save question with Yes and No only; opening a file adds Cancel.
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, "文档已修改，是否保存？");
    EXPECT_EQ(prompt.Calls()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(doc->WorkFormCount(), 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->Views().size(), 1u);
    EXPECT_EQ(frame->ActiveView()->GetWorkForm(), doc->GetWorkForm(0));
    EXPECT_EQ(frame->ActiveView()->GetCurrentPage(), doc->GetWorkForm(0)->GetPage(0));

    // Unmodified: no question at all.
    prompt.ClearCalls();
    EXPECT_TRUE(frame->NewDocument());
    EXPECT_TRUE(prompt.Calls().empty());

    // Yes saves first; when the save is cancelled the document stays.
    frame->InsertWorkForm(2);
    prompt.QueueAnswer(PromptAnswer::Yes);
    chooser.Queue(std::nullopt);
    // Yes leads to the save dialog. Cancelling it makes NewDocument return false and leaves both
    // work forms and the modified flag as they were.
    EXPECT_FALSE(frame->NewDocument());
    EXPECT_EQ(doc->WorkFormCount(), 2);
    EXPECT_TRUE(doc->IsModified());

    // Yes with a name: saved, then a new document.
    prompt.QueueAnswer(PromptAnswer::Yes);
    chooser.Queue(PathOf("kept"));
    EXPECT_TRUE(frame->NewDocument());
    EXPECT_TRUE(std::filesystem::exists(PathOf("kept.qwd")));
    EXPECT_EQ(doc->WorkFormCount(), 1);
    // After a save and a new document, the new document has no path of its own.
    EXPECT_TRUE(doc->GetPathName().empty());
}

TEST_F(FrameDocumentTest, SaveAndOpenRoundTrip)
{
    frame->InsertWorkForm(2);
    frame->InsertWorkForm(2);
    doc->GetWorkForm(1)->AddPage();
    chooser.Queue(PathOf("three"));
    // With no name given, the save dialog is asked, and the reply "three" is written as three.qwd.
    EXPECT_TRUE(frame->SaveDocument({}));
    const std::string path = PathOf("three.qwd");
    ASSERT_EQ(chooser.Calls().size(), 1u);
    EXPECT_TRUE(chooser.Calls()[0].save);
    EXPECT_EQ(chooser.Calls()[0].filter, "Mirel文件(*.mrl)|*.mrl||");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());

    // A temporary copy is saved under a new name even when one is given.
    doc->isTempCopy = 1;
    chooser.Queue(std::nullopt);
    EXPECT_FALSE(frame->SaveDocument(path));
    EXPECT_EQ(chooser.Calls().size(), 2u);
    doc->isTempCopy = 0;

    // A second frame reads the file back, so nothing from the first frame's memory takes part in
    // the check.
    COFrame other;
    other.resize(800, 600);
    EXPECT_TRUE(other.OpenDocument(path));
    const CMirelData* read = other.GetDocumentData();
    EXPECT_EQ(read->WorkFormCount(), 3);
    EXPECT_EQ(read->GetWorkForm(1)->PageCount(), 2);
    EXPECT_EQ(read->GetPathName(), path);
    EXPECT_FALSE(read->IsModified());
    EXPECT_EQ(other.ActiveWorkFormIndex(), 0);
    EXPECT_EQ(other.Views().size(), 1u);
    EXPECT_EQ(other.ActiveView()->GetWorkForm(), read->GetWorkForm(0));
}

TEST_F(FrameDocumentTest, AFailedOpenLeavesTheDocumentAlone)
{
    frame->InsertWorkForm(2);
    frame->RenameWorkForm(1, "mine");
    const std::string bad = PathOf("bad.qwd");
    // A file that is not a document, written only so the read fails.
    std::ofstream(bad, std::ios::binary) << "this is no document";
    // The modified document is kept (answer No), then the read fails.
    prompt.QueueAnswer(PromptAnswer::No);
    EXPECT_FALSE(frame->OpenDocument(bad));
    EXPECT_EQ(doc->WorkFormCount(), 2);
    EXPECT_EQ(doc->GetWorkForm(1)->name, "mine");
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_EQ(frame->ActiveView()->GetWorkForm(), doc->GetWorkForm(1));
    ASSERT_GE(prompt.Calls().size(), 2u);
    EXPECT_EQ(prompt.Calls()[0].buttons, PromptButtons::YesNoCancel);

    // Cancel at the question: nothing is read.
    prompt.ClearCalls();
    prompt.QueueAnswer(PromptAnswer::Cancel);
    EXPECT_FALSE(frame->OpenDocument(bad));
    // Cancel at the question ends the open before the file is touched, so the question is the only
    // prompt.
    EXPECT_EQ(prompt.Calls().size(), 1u);
}

// One page keeps the name as given. With more pages, a number from 1 is put before ".bmp"; the
// extension is matched without regard to case and written in lower case. A name without ".bmp"
// gets the number and ".bmp" added. Zero pages or an empty name give no names.
TEST_F(FrameDocumentTest, PageBitmapNames)
{
    EXPECT_EQ(PageBitmapFileNames("/d/a.bmp", 1), (std::vector<std::string> { "/d/a.bmp" }));
    EXPECT_EQ(PageBitmapFileNames("/d/a.bmp", 3), (std::vector<std::string> { "/d/a1.bmp", "/d/a2.bmp", "/d/a3.bmp" }));
    EXPECT_EQ(PageBitmapFileNames("/d/a.BMP", 2), (std::vector<std::string> { "/d/a1.bmp", "/d/a2.bmp" }));
    // A name without ".bmp" keeps every character.
    EXPECT_EQ(PageBitmapFileNames("ab", 2), (std::vector<std::string> { "ab1.bmp", "ab2.bmp" }));
    EXPECT_TRUE(PageBitmapFileNames("x.bmp", 0).empty());
    EXPECT_TRUE(PageBitmapFileNames("", 2).empty());
}

TEST_F(FrameDocumentTest, ExportWritesOneBitmapPerPageAtFullSize)
{
    CWorkForm* wf = doc->GetWorkForm(0);
    EnsurePages(*wf, 3);
    // The painted block is 1050 by 1485, half the page's width and height. Pixel 10,10 therefore
    // falls inside it on the second page.
    AddPainted(*wf->GetPage(1), { 0, 0, 1050, 1485 }, 0x0000FF);
    chooser.Queue(PathOf("page"));
    EXPECT_TRUE(frame->ExportPageBitmaps());
    ASSERT_EQ(chooser.Calls().size(), 1u);
    EXPECT_EQ(chooser.Calls()[0].filter, "位图(*.bmp)|*.bmp||");
    EXPECT_EQ(chooser.Calls()[0].extensions, "bmp");
    const int dpi = frame->ActiveView()->DpiY();
    // Each file is exactly the page size. For example, at 96 dpi, 210000 times 96 divided by 25400
    // gives about 794 pixels across and about 1123 down.
    for (int i = 1; i <= 3; ++i) {
        QImage image(QString::fromStdString(PathOf(("page" + std::to_string(i) + ".bmp").c_str())), "BMP");
        ASSERT_FALSE(image.isNull()) << i;
        // Exactly the page: exported pages carry no shadow.
        EXPECT_EQ(image.width(), MulDiv(100 * 2100, dpi, 25400));
        EXPECT_EQ(image.height(), MulDiv(100 * 2970, dpi, 25400));
        // The second page carries a red quarter in its top-left corner.
        EXPECT_EQ(image.pixelColor(10, 10) == QColor(Qt::red), i == 2) << i;
    }
    // An unwritable place reports the file name.
    EXPECT_FALSE(frame->ExportPageBitmaps("/nonexistent-folder/x.bmp"));
    EXPECT_EQ(prompt.Calls().back().text, "/nonexistent-folder/x1.bmp : Write file error!");
}

} // namespace
} // namespace mirel::test
