// What reading a file costs: the file is read in pieces (never whole), its
// first bytes decide whether it is a document at all, the objects read are
// bounded by what the file's size can describe, and a long read shows its
// progress and can be stopped without touching the open document.
#include "model/archive.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "support/crafted_documents.h"
#include "support/scratch_dir.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace mirel;
using mirel::test::Bytes;

namespace {

class ReadingBounds : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetCurrentPrompt(&prompt_); }
    void TearDown() override { SetCurrentPrompt(previous_); }
    std::string Save(const std::string& name, const std::string& bytes)
    {
        test::ScratchDir::Write(scratch_.P(name), bytes);
        return scratch_.P(name);
    }

    test::ScratchDir scratch_ { "mirel-bounds" };
    ScriptedPrompt prompt_;
    Prompt* previous_ = nullptr;
};

// A run: rect, the given attribute list, the text in the long string form.
std::string Run(const std::string& list, const std::string& text, bool newClass)
{
    Bytes b;
    if (newClass)
        b.newClass(2000, "CSentence");
    else
        b.u16(0x8000 | test::kFirstFreeIndex);
    b.rect(0, 0, 100, 50).raw(list).u8(0xFF).u16(0xFFFF).u32(static_cast<uint32_t>(text.size())).raw(text);
    return b.str();
}

// A file of several windows: a bold record, long runs (one longer than a
// window), and a run far behind that names the bold record again.
std::string FileOfManyWindows()
{
    const std::string cells(2 * 1000, 'a');
    std::string runs = Run(Bytes().u16(1).newClass(2000, "CAttrib_Int").u16(4).i32(700), cells, true);
    const int middle = 2500;
    for (int i = 0; i < middle; ++i)
        runs += Run(Bytes().u16(0), cells, false);
    runs += Run(Bytes().u16(0), std::string(3 * Archive::kWindow, 'b'), false);
    runs += Run(Bytes().u16(1).u16(12), cells, false);
    return test::DocumentAround(static_cast<uint16_t>(middle + 3), runs, Bytes().u16(0).u16(0).str());
}

// A source whose file was cut short after `cut` bytes while it was read.
class ShrinkingSource : public ByteSource {
public:
    ShrinkingSource(std::string bytes, size_t cut)
        : bytes_(std::move(bytes))
        , cut_(cut)
    {
    }
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, char* dst, size_t n) override
    {
        if (offset >= cut_)
            return 0;
        n = std::min<size_t>(n, cut_ - offset);
        std::copy_n(bytes_.data() + offset, n, dst);
        return n;
    }

private:
    std::string bytes_;
    size_t cut_;
};

} // namespace

// Bytes whose version is no year of the program are no document (not a
// "newer version"); a version after 2005 is a newer program's file.
TEST_F(ReadingBounds, FirstBytesDecideWhetherItIsADocument)
{
    struct Case {
        const char* what;
        int16_t version;
        FileOutcome::Status status;
    };
    const Case cases[] = {
        { "random bytes", 0x4A7B, FileOutcome::Status::Failed },
        { "negative", -3, FileOutcome::Status::Failed },
        { "before the first version", 1999, FileOutcome::Status::Failed },
        { "a newer program's file", 2006, FileOutcome::Status::Refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt_.ClearCalls();
        const std::string bytes
            = Bytes().u16(1).str("x").u16(static_cast<uint16_t>(c.version)).raw(std::string(64, '\x5A'));
        CMirelData doc;
        const FileOutcome out = ReadNativeBytes(bytes, doc);
        EXPECT_EQ(out.status, c.status);
        if (c.status == FileOutcome::Status::Failed) {
            EXPECT_EQ(out.message, Message(61728));
            EXPECT_TRUE(prompt_.Calls().empty());
        } else {
            ASSERT_EQ(prompt_.Calls().size(), 1u);
            EXPECT_EQ(prompt_.Calls()[0].text, Message(41654));
        }
    }
    // A gigabyte of junk is refused after its first bytes: the notice's
    // length is passed over, never read into memory.
    class Junk : public ByteSource {
    public:
        uint64_t Size() const override { return uint64_t(1) << 30; }
        size_t ReadAt(uint64_t offset, char* dst, size_t n) override
        {
            ++reads;
            for (size_t i = 0; i < n; ++i)
                dst[i] = static_cast<char>((offset + i) * 131 % 251);
            if (offset == 0 && n >= 8) {
                dst[2] = '\xFF'; // a notice of 0xFFFF'FFFF bytes would be read whole
                dst[3] = '\xFF';
                dst[4] = '\xFF';
            }
            return n;
        }
        int reads = 0;
    } junk;
    Archive ar(junk);
    CMirelData doc;
    EXPECT_THROW(doc.Serialize(ar), ArchiveError);
    EXPECT_LE(junk.reads, 3);
}

// A file larger than the stream's window reads like the same bytes in
// memory, references back across windows included, and what the stream
// holds does not grow with the file.
TEST_F(ReadingBounds, FilesAreReadInPieces)
{
    const std::string bytes = FileOfManyWindows();
    ASSERT_GT(bytes.size(), 6 * Archive::kWindow);
    CMirelData fromFile;
    const FileOutcome out = OpenNativeFile(Save("big.qwd", bytes), fromFile);
    ASSERT_TRUE(out.ok()) << out.message;
    const CTextRow& row = *fromFile.GetWorkForm(0)->GetPage(0)->TextColumn(0)->GetRow(0);
    ASSERT_EQ(row.SentenceCount(), 2503);
    EXPECT_EQ(row.GetSentence(0)->Attributes().weight, 700);
    EXPECT_EQ(row.GetSentence(1)->Attributes().weight, 400);
    EXPECT_EQ(row.GetSentence(2501)->GetText().size(), 3 * Archive::kWindow);
    EXPECT_EQ(row.GetSentence(2502)->Attributes().weight, 700);
    CMirelData fromMemory;
    ASSERT_TRUE(ReadNativeBytes(bytes, fromMemory).ok());
    EXPECT_EQ(NativeBytes(fromFile), NativeBytes(fromMemory));

    // A file cut short while it is read fails cleanly.
    ShrinkingSource cut(bytes, 2 * Archive::kWindow + 17);
    Archive ar(cut);
    CMirelData doc;
    try {
        doc.Serialize(ar);
        FAIL() << "a file cut short was read";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::EndOfData);
    }
}

// Rows without runs are the smallest records that make the largest
// objects: a file of them is refused once its objects pass the bound,
// while a real document of the same size reads.
TEST_F(ReadingBounds, ObjectsAreBoundedByTheFileSize)
{
    const uint32_t n = 20000;
    Bytes rows;
    rows.u16(1).newClass(2000, "CTextRow");
    Bytes column;
    column.newClass(2000, "CTextObj").rect(0, 0, 100, 100).i32(0).i32(0).i32(1).u16(0xFFFF).u32(n);
    column.newClass(2000, "CTextRow").rect(0, 0, 0, 0).u16(0).u16(0);
    for (uint32_t i = 1; i < n; ++i)
        column.u16(0x8003).rect(0, 0, 0, 0).u16(0).u16(0);
    column.u16(0);
    const std::string crafted = column.str();
    {
        // Each such row makes a row and a run of 256 bytes with their table
        // entries, 11 times its 22 bytes: the bound of 4 times the input
        // (without the allowance for small inputs) stops them.
        Archive ar(crafted);
        ar.SetMemoryLimit(Archive::kMemoryFactor * crafted.size());
        try {
            ar.ReadOwned<CTextObj>();
            FAIL() << "a flood of empty rows was read";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::TooLarge);
        }
    }
    // A list announcing more rows than the bound leaves is refused before
    // any row is made: the damaged records after the count are never
    // reached (they would be refused as an unknown class).
    {
        Bytes announced;
        announced.newClass(2000, "CTextObj").rect(0, 0, 100, 100).i32(0).i32(0).i32(1).u16(0xFFFF).u32(n);
        const std::string bytes = announced.str() + std::string(2 * n, '\xFF');
        Archive ar(bytes);
        ar.SetMemoryLimit(n * sizeof(CTextRow) - 1);
        try {
            ar.ReadOwned<CTextObj>();
            FAIL() << "damaged rows were read";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::TooLarge) << e.what();
        }
    }
    // A text column of real rows of the same size is well within the bound.
    CTextObj real;
    real.ClearRows();
    for (int r = 0; static_cast<size_t>(r) < crafted.size() / 120; ++r) {
        auto row = std::make_unique<CTextRow>();
        auto s = std::make_unique<CSentence>();
        s->SetText(std::string(80, 'x'));
        row->InsertSentence(0, std::move(s));
        real.InsertRow(r, std::move(row));
    }
    Archive out;
    out.WriteObject(&real);
    const std::string bytes = out.TakeBuffer();
    Archive in(bytes);
    in.SetMemoryLimit(Archive::kMemoryFactor * bytes.size());
    EXPECT_NO_THROW(in.ReadOwned<CTextObj>());
    EXPECT_LT(in.Charged(), 4 * bytes.size());
}

// A file whose objects cannot fit in what the reader allows for its size is
// refused as too large, by its name, before any of them is made: its text
// column announces 700,000 rows (128 bytes each in memory) in 1.4 MB. The
// open document stays as it was.
TEST_F(ReadingBounds, AFileOfTooManyObjectsIsRefusedAsTooLarge)
{
    const uint32_t n = 700000;
    const std::string rows = Bytes().u16(0xFFFF).u32(n).str() + std::string(2 * size_t(n), '\xFF');
    const std::string path = Save("many.qwd", test::DocumentWithColumn(rows, ""));
    CMirelData doc;
    doc.GetWorkForm(0)->name = "mine";
    const FileOutcome out = OpenNativeFile(path, doc);
    EXPECT_EQ(out.status, FileOutcome::Status::Failed);
    EXPECT_EQ(out.message, "文件太大，不能打开：many.qwd");
    EXPECT_EQ(doc.GetWorkForm(0)->name, "mine");
    // The same bytes from memory, without a name: the plain message.
    EXPECT_EQ(ReadNativeBytes(test::DocumentWithColumn(rows, ""), doc).message, Message(61728));
}

// A long read reports its progress and stops when the user cancels it;
// the open document stays as it was.
TEST_F(ReadingBounds, LongReadShowsProgressAndCanBeStopped)
{
    const std::string path = Save("big.qwd", FileOfManyWindows());
    const uint64_t size = fs::file_size(path);
    ScriptedProgress progress;
    ScopedProgress scope(progress);
    CMirelData doc;
    doc.GetWorkForm(0)->name = "mine";
    ASSERT_TRUE(OpenNativeFile(path, doc).ok());
    ASSERT_EQ(progress.Operations().size(), 1u);
    const ScriptedProgress::Operation& op = progress.Operations()[0];
    EXPECT_EQ(op.text, "正在打开文档……");
    EXPECT_TRUE(op.cancellable);
    EXPECT_EQ(op.total, size);
    EXPECT_GE(op.updates, 3u);
    EXPECT_LE(op.lastDone, size);
    EXPECT_TRUE(op.ended);

    CMirelData mine;
    mine.GetWorkForm(0)->name = "mine";
    mine.SetPathName("/home/user/mine.qwd");
    progress.CancelAtUpdate(2);
    const FileOutcome out = OpenNativeFile(path, mine);
    EXPECT_EQ(out.status, FileOutcome::Status::Cancelled);
    EXPECT_TRUE(out.message.empty());
    EXPECT_EQ(mine.GetWorkForm(0)->name, "mine");
    EXPECT_EQ(mine.GetPathName(), "/home/user/mine.qwd");
    EXPECT_EQ(progress.Depth(), 0);
}
