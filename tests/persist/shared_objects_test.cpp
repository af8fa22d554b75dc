// Objects named from two places, records named again, and objects that go
// during a read: crafted and foreign files are read or refused, and the
// reader never reaches an object that is gone.
#include "model/archive.h"
#include "model/class_registry.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "support/crafted_documents.h"
#include "text/format_text.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Bytes;

namespace {

class SharedObjects : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetCurrentPrompt(&prompt_); }
    void TearDown() override { SetCurrentPrompt(previous_); }

    // The user's open document, which a refused read must leave alone.
    CMirelData doc_;
    ScriptedPrompt prompt_;
    Prompt* previous_ = nullptr;
};

const CTextRow& FirstRow(const CMirelData& doc)
{
    return *doc.GetWorkForm(0)->GetPage(0)->TextColumn(0)->GetRow(0);
}

} // namespace

// The run holds two inline objects; the first one is replaced and named
// again afterwards. Where a sentence must stand the reference is refused;
// in the page's object list (where an object of its class may stand) it is
// read, and the object is kept once, as the run's second object won.
TEST_F(SharedObjects, ReplacedInlineObjectIsNeverReachedAfterItGoes)
{
    doc_.GetWorkForm(0)->name = "mine";
    const FileOutcome refused = ReadNativeBytes(test::ReplacedInlineObjectDocument(), doc_);
    EXPECT_EQ(refused.status, FileOutcome::Status::Failed);
    EXPECT_EQ(refused.message, Message(61728));
    EXPECT_EQ(doc_.GetWorkForm(0)->name, "mine");

    const FileOutcome read = ReadNativeBytes(test::ReplacedInlineObjectInListDocument(), doc_);
    ASSERT_TRUE(read.ok()) << read.message;
    const CTablePage& page = *doc_.GetWorkForm(0)->GetPage(0);
    EXPECT_EQ(page.Objects().size(), 0u);
    const CSentence* run = FirstRow(doc_).GetSentence(0);
    ASSERT_NE(run->FollowObj(), nullptr);
    EXPECT_EQ(run->FollowObj()->GetRect(), (Rect { 3, 3, 4, 4 }));
    // What was read saves and reads back the same.
    CMirelData again;
    ASSERT_TRUE(ReadNativeBytes(NativeBytes(doc_), again).ok());
    EXPECT_EQ(NativeBytes(again), NativeBytes(doc_));
}

// The same bytes as clipboard data are refused whole.
TEST_F(SharedObjects, ReplacedInlineObjectOnTheClipboardIsRefused)
{
    std::vector<FormatRun> runs;
    EXPECT_FALSE(ReadFormatText(test::ReplacedInlineObjectFormatText(), runs));
    EXPECT_TRUE(runs.empty());
}

// A foreign writer stores a text box once, as a run's inline object, and
// names it again in the page's list: the box is read once, in the run.
TEST_F(SharedObjects, ObjectStoredFromTwoPlacesIsKeptOnce)
{
    const FileOutcome read = ReadNativeBytes(test::BoxSharedWithAListDocument(), doc_);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(doc_.GetWorkForm(0)->GetPage(0)->Objects().size(), 0u);
    const CSentence* run = FirstRow(doc_).GetSentence(0);
    const auto* box = DynamicCast<CTextObj>(run->FollowObj());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetRect(), (Rect { 0, 0, 600, 300 }));
    EXPECT_EQ(box->GetRow(0)->GetSentence(0)->GetText(), std::string("a\0b\0", 4));
}

// A foreign writer stores one bold record and names it again for the next
// run: both runs are bold.
TEST_F(SharedObjects, AttributeRecordNamedAgainAppliesAgain)
{
    const FileOutcome read = ReadNativeBytes(test::SharedAttributeRecordDocument(), doc_);
    ASSERT_TRUE(read.ok()) << read.message;
    const CTextRow& row = FirstRow(doc_);
    ASSERT_EQ(row.SentenceCount(), 2);
    EXPECT_EQ(row.GetSentence(0)->Attributes().weight, 700);
    EXPECT_EQ(row.GetSentence(1)->Attributes().weight, 700);
    EXPECT_EQ(row.GetSentence(1)->GetText(), std::string("b\0", 2));
}

namespace {

// A group of its own, for the archive's rules: members in an owned list.
class CTestGroup : public CBasicObj {
    MIREL_DECLARE_CLASS(CTestGroup)
public:
    std::vector<std::unique_ptr<CBasicObj>> members;
    void Serialize(mirel::Archive& ar) override;
};

// An object list as page and group keep them: null entries hold nothing.
std::vector<std::unique_ptr<CBasicObj>> ReadObjectList(Archive& ar)
{
    std::vector<std::unique_ptr<CBasicObj>> list;
    const uint32_t n = ar.ReadCount(2);
    for (uint32_t i = 0; i < n; ++i)
        if (auto o = ar.ReadOwned<CBasicObj>())
            list.push_back(std::move(o));
    return list;
}

void CTestGroup::Serialize(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(members.size());
        for (const auto& m : members)
            ar.WriteObject(m.get());
        return;
    }
    members = ReadObjectList(ar);
}
MIREL_IMPLEMENT_CLASS(CTestGroup, &CBasicObj::kClass, 2000)

// Reads an object, lets it go at once and then reads a link: the link may
// name the object that went.
class CTestDropper : public CBasicObj {
    MIREL_DECLARE_CLASS(CTestDropper)
public:
    CBasicObj* link = nullptr;
    void Serialize(mirel::Archive& ar) override
    {
        if (ar.IsLoading()) {
            ar.ReadOwned<CBasicObj>(); // destroyed here, still in the table
            link = ar.ReadLink<CBasicObj>();
        }
    }
};
MIREL_IMPLEMENT_CLASS(CTestDropper, &CBasicObj::kClass, 2000)

} // namespace

// A page list that holds a group and then one of the group's members
// again (and the reverse order): each object is read once, at its first
// place, and writing the result stores each once.
TEST_F(SharedObjects, GroupMemberSharedWithAList)
{
    ClassRegistry::Instance().Register(&CTestGroup::kClass);
    // Indices: 1 CTestGroup, 2 the group, 3 CBasicObj, 4 and 5 its members.
    const std::string member = Bytes().rect(1, 2, 3, 4).i32(0).i32(0);
    const std::string groupFirst = Bytes()
                                       .u16(2)
                                       .newClass(2000, "CTestGroup")
                                       .u16(2)
                                       .newClass(2000, "CBasicObj")
                                       .raw(member)
                                       .u16(0x8003)
                                       .raw(member)
                                       .u16(4); // the first member again, in the list
    {
        Archive in(groupFirst);
        const auto list = ReadObjectList(in);
        ASSERT_EQ(list.size(), 1u);
        const auto* group = DynamicCast<CTestGroup>(list[0].get());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->members.size(), 2u);
    }
    // The member first, then a group naming it: the group lacks it.
    const std::string memberFirst = Bytes()
                                        .u16(2)
                                        .newClass(2000, "CBasicObj")
                                        .raw(member)
                                        .newClass(2000, "CTestGroup")
                                        .u16(2)
                                        .u16(2) // the member already in the list
                                        .u16(0x8001)
                                        .raw(member);
    Archive in(memberFirst);
    const auto list = ReadObjectList(in);
    ASSERT_EQ(list.size(), 2u);
    const auto* group = DynamicCast<CTestGroup>(list[1].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members.size(), 1u);
    // Written back, every object is stored once.
    Archive out;
    out.WriteCount(list.size());
    for (const auto& o : list)
        out.WriteObject(o.get());
    const std::string expected = Bytes()
                                     .u16(2)
                                     .newClass(2000, "CBasicObj")
                                     .raw(member)
                                     .newClass(2000, "CTestGroup")
                                     .u16(1)
                                     .u16(0x8001)
                                     .raw(member);
    EXPECT_EQ(test::Hex(out.Buffer()), test::Hex(expected));
}

// An object destroyed by its owner during the read is forgotten at once: a
// later reference to it is refused, never followed into freed memory.
TEST_F(SharedObjects, ReferenceToAnObjectThatWentIsRefused)
{
    ClassRegistry::Instance().Register(&CTestDropper::kClass);
    ClassRegistry::Instance().Register(&CTestGroup::kClass);
    // Indices: 1 CTestDropper, 2 the dropper, 3 CTestGroup, 4 the dropped group.
    const std::string bytes = Bytes().newClass(2000, "CTestDropper").newClass(2000, "CTestGroup").u16(0).u16(4);
    Archive in(bytes);
    try {
        in.ReadOwnedAny();
        FAIL() << "a reference to a destroyed object was followed";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::BadIndex);
    }
}

// Records let go and named again are read again from their bytes, but
// only so often: a file naming one long record a million times is refused.
TEST_F(SharedObjects, RecordsReadAgainAreBounded)
{
    const std::string face(200, 'F');
    Bytes b;
    b.newClass(2000, "CSentence").rect(0, 0, 0, 0);
    // Indices: 1 CSentence, 2 the run, 3 CAttrib_String, 4 the face record.
    const uint32_t refs = 20000;
    b.u16(0xFFFF).u32(refs + 1).newClass(2000, "CAttrib_String").u16(1).str(face);
    for (uint32_t i = 0; i < refs; ++i)
        b.u16(4);
    b.str("");
    Archive in(b.str());
    EXPECT_THROW(in.ReadOwned<CSentence>(), ArchiveError);

    // A few references read fine.
    Bytes few;
    few.newClass(2000, "CSentence").rect(0, 0, 0, 0);
    few.u16(3).newClass(2000, "CAttrib_String").u16(1).str(face).u16(4).u16(4).str("");
    Archive ok(few.str());
    const auto s = ok.ReadOwned<CSentence>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Attributes().faceName, face);
}
