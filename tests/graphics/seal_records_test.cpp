// Seals: characters placed on their circle, the straight texts, records of
// every schema (and what a damaged one may not hold), the passwords asked
// before a seal is copied or edited.
#include "graphics/seal_password.h"
#include "graphics/seals.h"
#include "model/font_size.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "support/record_io.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace mirel;
using mirel::test::Read;
using mirel::test::Write;

namespace {

// Test literals are UTF-8, but the seal setters and getters work on GBK bytes, so every expected
// text goes through this conversion. Only the converted text is kept; anything else the conversion
// reports is ignored.
std::string Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8).text;
}

// The midpoint in whole units: integer halving truncates, so for an odd width or height the result
// lies half a unit up or left of the exact centre.
Point Centre(const CBasicObj& obj)
{
    const Rect r = obj.GetRect();
    return { r.left + r.Width() / 2, r.top + r.Height() / 2 };
}

// Writes a two-byte schema number four bytes before the first occurrence of the class name, in the
// host's byte order. If the name is absent, the ASSERT returns from this helper only; the calling
// test goes on with unpatched bytes.
void PatchSchema(std::string& bytes, const char* className, uint16_t schema)
{
    const size_t at = bytes.find(className);
    ASSERT_NE(at, std::string::npos);
    std::memcpy(&bytes[at - 4], &schema, 2);
}

// What a reference to nothing and two empty strings take at a record's end.
size_t NullReferenceAndTwoEmptyStrings()
{
    // The size is measured with a fresh Archive, not written out by hand. The schema-2001 cut then
    // follows whatever encoding the archive uses for a null object and an empty string.
    Archive ar;
    ar.WriteObject(nullptr);
    ar.WriteString("");
    ar.WriteString("");
    return ar.Buffer().size();
}

} // namespace

TEST(SealCircle, LinesStandOnTheirCircle)
{
    struct Case {
        const char* name;
        CirclePlace place;
        int count;
        // The step is the angle between neighbouring centres in tenths of a degree, as the angles
        // of each case show (200 apart for step 200).
        int step;
        std::vector<int> angles; // where each centre stands
        std::vector<int> turns; // the character's own angle
    };
    // Four upper characters at step 200 are centred on 2700, which is straight up because y grows
    // downward: 2700 ± 100 and ± 300. In every case the first character stands on the left. For
    // lower characters this means falling angles, so three at step 300 give 1200, 900, 600.
    const Case cases[] = {
        { "four upper characters", CirclePlace::Top, 4, 200, { 2400, 2600, 2800, 3000 }, { 300, 100, -100, -300 } },
        { "one lower character", CirclePlace::Bottom, 1, 200, { 900 }, { 0 } },
        { "three lower characters", CirclePlace::Bottom, 3, 300, { 1200, 900, 600 }, { -300, 0, 300 } },
        { "two on the left", CirclePlace::Left, 2, 200, { 1900, 1700 }, { -100, 100 } },
        { "two on the right", CirclePlace::Right, 2, 200, { -100, 100 }, { 100, -100 } },
    };
    // These are the centre and radius of the ring of a 390-unit seal: 195 is half of 390. The next
    // test checks the same figures on a real seal.
    constexpr int cx = 195, cy = 195, radius = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector owns the characters, while ArrangeOnCircle is given only raw pointers to
        // them.
        std::vector<std::unique_ptr<CRotateChar>> owned;
        std::vector<CRotateChar*> chars;
        for (int i = 0; i < c.count; ++i) {
            owned.push_back(std::make_unique<CRotateChar>());
            owned.back()->SetFontSize(nullptr, 16);
            chars.push_back(owned.back().get());
        }
        ArrangeOnCircle(chars, cx, cy, radius, c.step, c.place);
        for (int i = 0; i < c.count; ++i) {
            // 1800 tenths of a degree is pi. The expected point truncates toward zero as
            // static_cast does. For example, 2400 gives x = 195 + int(150 * -0.5) = 120 and y =
            // 195 + int(150 * -0.866) = 66.
            const double a = c.angles[i] * std::numbers::pi / 1800.0;
            const Point want { cx + static_cast<int>(radius * std::cos(a)),
                cy + static_cast<int>(radius * std::sin(a)) };
            const Point got = Centre(*chars[i]);
            // The rectangle's halves are whole units: within one of the point.
            EXPECT_NEAR(got.x, want.x, 1) << "character " << i;
            EXPECT_NEAR(got.y, want.y, 1) << "character " << i;
            // The character's own rotation must match exactly; only the position has a tolerance.
            EXPECT_EQ(chars[i]->GetAngle(), c.turns[i]) << "character " << i;
        }
    }
}

TEST(SealCircle, OneLowerCharacterSitsExactlyBelowTheCentre)
{
    // A seal made at (0, 0), so the character's rectangle can be compared with ring-centred
    // figures directly.
    auto seal = CSeal::MakeNew(0, 0);
    seal->SetLowerText(nullptr, Gbk("章"));
    const auto lower = seal->Chars(CSeal::Lower);
    ASSERT_EQ(lower.size(), 1u);
    const Rect r = lower[0]->GetRect();
    // Its centre (in whole units, as placed) on x = 195 and y = 195 + 150, upright.
    EXPECT_EQ(r.left + r.Width() / 2, 195);
    EXPECT_EQ(r.top + r.Height() / 2, 195 + 150);
    EXPECT_EQ(lower[0]->GetAngle(), 0);
}

TEST(Seal, NewSealHasItsPartsInRed)
{
    auto seal = CSeal::MakeNew(100, 200);
    // A new seal spans 390 by 390 units from the given corner: (100, 200) to (490, 590).
    EXPECT_EQ(seal->GetRect(), (Rect { 100, 200, 490, 590 }));
    ASSERT_TRUE(seal->Ring());
    // The ring's rectangle starts at (0, 0) although the seal stands at (100, 200), so child parts
    // are kept relative to the seal.
    EXPECT_EQ(seal->Ring()->GetRect(), (Rect { 0, 0, 390, 390 }));
    EXPECT_EQ(seal->Ring()->GetLineStyle(0), 101);
    EXPECT_EQ(seal->Ring()->GetLineColor(0), kSealRed);
    ASSERT_TRUE(seal->Star());
    // The star is 195 units wide, half the ring, and starts at 97, which is 390 / 4 truncated.
    EXPECT_EQ(seal->Star()->GetRect(), (Rect { 97, 97, 292, 292 }));
    EXPECT_EQ(seal->Star()->GetNoFill(), 0);
    EXPECT_EQ(seal->Star()->GetFillColor(), kSealRed);
    EXPECT_EQ(seal->Star()->GetLineStyle(0), 5);
    EXPECT_EQ(seal->LineText(CSeal::Upper), Gbk("你的公司名称"));
    for (const CRotateChar* c : seal->Chars(CSeal::Upper)) {
        EXPECT_EQ(c->GetTextColor(), kSealRed);
        // Each character is parented to the seal that made it.
        EXPECT_EQ(c->GetParent(), seal.get());
        // The characters stand on the upper half, each within the ring.
        EXPECT_LT(Centre(*c).y, 195);
    }
    // A new seal is given a mark number of at least nine digits.
    EXPECT_GE(seal->MarkNumber(), 100000000);
    // An empty line answers the defaults of the getters.
    EXPECT_EQ(seal->LineWeight(CSeal::Lower), 400);
    EXPECT_EQ(seal->LineItalic(CSeal::Lower), 0);
    EXPECT_EQ(seal->LineColor(CSeal::Lower), 0u);
    EXPECT_EQ(seal->LineSize(CSeal::Lower), -9);
}

TEST(Seal, LineSettersApplyToEveryCharacterAndArrangeAgain)
{
    auto seal = CSeal::MakeNew(0, 0);
    // The rectangle is taken before the change, to compare size and centre afterwards.
    const Rect before = seal->Chars(CSeal::Upper).front()->GetRect();
    seal->SetLineSize(nullptr, CSeal::Upper, 24);
    seal->SetLineColor(nullptr, CSeal::Upper, 0x00FF00);
    for (const CRotateChar* c : seal->Chars(CSeal::Upper)) {
        EXPECT_EQ(c->GetFontSize(), 24);
        EXPECT_EQ(c->GetTextColor(), 0x00FF00u);
    }
    // Larger characters, their centres still on the circle.
    const CRotateChar* first = seal->Chars(CSeal::Upper).front();
    EXPECT_GT(first->GetRect().Width(), before.Width());
    // The centre's x is unchanged although the rectangle grew, so the setter arranged the line
    // again around the same points.
    EXPECT_EQ(Centre(*first).x, before.left + before.Width() / 2);
    EXPECT_EQ(seal->LineSize(CSeal::Upper), 24);
}

TEST(Seal, StraightTextIsClearedAndMadeAgain)
{
    auto seal = CSeal::MakeNew(0, 0);
    struct Step {
        const char* text;
        bool present;
    };
    // The empty step checks that an empty text removes the box. The last step checks that a later
    // text makes a new one.
    const Step steps[] = { { "合同专用章", true }, { "", false }, { "财务专用章", true } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        seal->SetBottomText(nullptr, 1, Gbk(s.text));
        const CTextFrame* box = seal->BottomText(1);
        ASSERT_EQ(box != nullptr, s.present);
        if (!box)
            continue;
        // The box spans the seal's full width and its lowest 130 units, from 260 to 390.
        EXPECT_EQ(box->GetRect(), (Rect { 0, 390 - 130, 390, 390 }));
        EXPECT_EQ(box->GetParent(), seal.get());
        EXPECT_EQ(seal->BottomTextOf(1), Gbk(s.text));
        EXPECT_EQ(box->GetAlignment(), 1);
        EXPECT_EQ(box->GetTextColor(), kSealRed);
    }
    // Slot 2 was never set and stays empty.
    EXPECT_EQ(seal->BottomText(2), nullptr);
}

TEST(Seal, RecordKeepsEveryPart)
{
    auto seal = CSeal::MakeNew(10, 20);
    seal->SetLowerText(nullptr, Gbk("专用章"));
    seal->SetStep(nullptr, CSeal::Lower, 250);
    seal->SetRadius(nullptr, CSeal::Upper, 140);
    seal->SetBottomText(nullptr, 1, Gbk("一"));
    seal->SetBottomText(nullptr, 2, Gbk("二"));
    seal->SetEditPassword("edit");
    seal->SetPassword("copy");
    seal->SetName("seal1");
    seal->SetWrapType(2);

    // A round trip through the record helpers. Every field set above must come back unchanged.
    auto back = Read<CSeal>(Write(*seal));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRect(), seal->GetRect());
    EXPECT_EQ(back->LineText(CSeal::Upper), seal->LineText(CSeal::Upper));
    EXPECT_EQ(back->LineText(CSeal::Lower), Gbk("专用章"));
    EXPECT_EQ(back->Step(CSeal::Lower), 250);
    EXPECT_EQ(back->Radius(CSeal::Upper), 140);
    EXPECT_EQ(back->BottomTextOf(1), Gbk("一"));
    EXPECT_EQ(back->BottomTextOf(2), Gbk("二"));
    EXPECT_EQ(back->EditPassword(), "edit");
    EXPECT_EQ(back->GetPassword(), "copy");
    EXPECT_EQ(back->GetName(), "seal1");
    // The mark number is carried in the record, not drawn again on reading.
    EXPECT_EQ(back->MarkNumber(), seal->MarkNumber());
    EXPECT_EQ(back->GetWrapType(), 2);
    EXPECT_TRUE(back->HasStar());
    // Parents point at the object just read, not at the seal that was written.
    for (const CRotateChar* c : back->Chars(CSeal::Lower))
        EXPECT_EQ(c->GetParent(), back.get());
    EXPECT_EQ(back->BottomText(2)->GetParent(), back.get());

    // A copy is deep: changing it leaves the seal alone.
    auto copy = back->Clone();
    // Clone answers a base pointer, so the cast is needed to reach the seal's text setter.
    static_cast<CSeal&>(*copy).SetUpperText(nullptr, Gbk("别处"));
    // The read seal still matches the original, so the clone shares no characters with it.
    EXPECT_EQ(back->LineText(CSeal::Upper), seal->LineText(CSeal::Upper));
}

TEST(Seal, Schema2001RecordHasNoSecondTextNameOrCopyPassword)
{
    auto seal = CSeal::MakeNew(0, 0);
    seal->SetBottomText(nullptr, 1, Gbk("一"));
    seal->SetEditPassword("edit");
    // Without the three later fields the record ends in a null reference
    // and two empty strings: a schema-2001 record is the same without them.
    std::string bytes = Write(*seal);
    // Cutting the three later fields leaves exactly the body of a schema-2001 record; only the
    // schema number still has to change.
    bytes.resize(bytes.size() - NullReferenceAndTwoEmptyStrings());
    PatchSchema(bytes, "CSeal", 2001);
    auto back = Read<CSeal>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BottomText(2), nullptr);
    EXPECT_EQ(back->GetName(), "");
    EXPECT_EQ(back->GetPassword(), "");
    EXPECT_EQ(back->EditPassword(), "edit");
    EXPECT_EQ(back->BottomTextOf(1), Gbk("一"));
    // The fields older schemas have, such as the edit password, the first straight text and the
    // mark, still read back.
    EXPECT_EQ(back->MarkNumber(), seal->MarkNumber());

    // Schema 2000 has no wrap fields either.
    std::string oldest = bytes;
    // Once the later fields are gone, the 18 bytes of wrap fields stand at the record's end.
    // Cutting them from the schema-2001 bytes gives a schema-2000 record.
    oldest.resize(oldest.size() - (2 + 16));
    PatchSchema(oldest, "CSeal", 2000);
    // Only reading is checked here; a schema-2000 record must simply be accepted.
    ASSERT_TRUE(Read<CSeal>(oldest));
}

TEST(Seal, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        { "an unknown schema",
            [] {
                std::string b = Write(*CSeal::MakeNew(0, 0));
                // 2005 is beyond every schema the reader accepts.
                PatchSchema(b, "CSeal", 2005);
                return b;
            } },
        { "a line beyond what a seal keeps",
            [] {
                auto seal = CSeal::MakeNew(0, 0);
                seal->SetUpperText(nullptr, std::string(kMaxSealLineChars + 1, 'A'));
                // The setter stops at the bound; the record is made longer by hand.
                EXPECT_EQ(seal->Chars(CSeal::Upper).size(), kMaxSealLineChars);
                std::string b = Write(*seal);
                // The upper line's character count is taken to lie 24 bytes past the end of the
                // class name. Writing one more than kMaxSealLineChars there makes the reader meet
                // a count above its bound.
                const size_t at = b.find("CSeal") + 5 + 24;
                const uint16_t more = static_cast<uint16_t>(kMaxSealLineChars + 1);
                std::memcpy(&b[at], &more, 2);
                return b;
            } },
        { "a password longer than a seal keeps",
            [] {
                auto seal = CSeal::MakeNew(0, 0);
                // The password is one byte over kMaxSealStringBytes, and the record written from
                // it must be refused on reading.
                seal->SetPassword(std::string(kMaxSealStringBytes + 1, 'x'));
                return Write(*seal);
            } },
        { "a cut record", [] { return Write(*CSeal::MakeNew(0, 0)).substr(0, 200); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        Archive ar(bytes);
        // Every case must end in ArchiveError rather than a partly read seal.
        EXPECT_THROW(ar.ReadOwned<CSeal>(), ArchiveError);
    }
}

TEST(RectSeal, NewSquareSealAndItsRecords)
{
    auto seal = CRectSeal::MakeNew(30, 40);
    // A new square seal is 200 wide and 230 high from its corner.
    EXPECT_EQ(seal->GetRect(), (Rect { 30, 40, 230, 270 }));
    EXPECT_EQ(seal->GetLineStyle(0), 104);
    EXPECT_EQ(seal->GetLineColor(0), kSealRed);
    EXPECT_EQ(seal->GetTextColor(), kSealRed);
    EXPECT_EQ(seal->GetFontSize(), 24);
    EXPECT_EQ(seal->GetAlignment(), 1);
    EXPECT_EQ(seal->TextAttributes().topMargin, 0);
    EXPECT_FALSE(seal->IsEditing());
    seal->SetPassword("pw");

    struct Case {
        uint16_t schema;
        size_t cut; // bytes the older form lacks
        bool spareRead;
    };
    // 2001 lacks the spare text (an empty string: 2 bytes), 2000 also the
    // wrap fields.
    const Case cases[] = { { 2002, 0, true }, { 2001, 1, false }, { 2000, 1 + 18, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        std::string bytes = Write(*seal);
        if (c.schema < 2002) {
            // The spare text is the record's last field; the wrap fields
            // stand before the password and the mark.
            const size_t spare = 1;
            bytes.resize(bytes.size() - spare);
            if (c.schema == 2000) {
                const size_t tail = 1 + 2 + 4; // password "pw" and the mark
                // The last seven bytes are set aside, the 18 bytes of wrap fields before them are
                // dropped, and the tail is appended again. The password and the mark thus keep
                // their place at the end.
                std::string end = bytes.substr(bytes.size() - tail);
                bytes.resize(bytes.size() - tail - 18);
                bytes += end;
            }
        }
        PatchSchema(bytes, "CRectSeal", c.schema);
        auto back = Read<CRectSeal>(bytes);
        ASSERT_TRUE(back);
        // Whatever the schema, the password, the mark and the outline style come back.
        EXPECT_EQ(back->GetPassword(), "pw");
        EXPECT_EQ(back->MarkNumber(), seal->MarkNumber());
        EXPECT_EQ(back->GetLineStyle(0), 104);
    }
    std::string unknown = Write(*seal);
    // 2002 is the newest square-seal schema read; 2003 must be refused.
    PatchSchema(unknown, "CRectSeal", 2003);
    Archive ar(unknown);
    EXPECT_THROW(ar.ReadOwned<CRectSeal>(), ArchiveError);
}

TEST(SealPassword, CopyAndEditAskUntilRightOrCancelled)
{
    auto square = CRectSeal::MakeNew(0, 0);
    square->SetPassword("Seal");
    auto round = CSeal::MakeNew(0, 0);
    round->SetEditPassword("Edit");
    struct Case {
        const char* name;
        const CBasicObj* obj;
        bool edit;
        std::vector<std::optional<std::string>> replies;
        bool allowed;
        int wrongMessages;
    };
    // A square seal without a password must be allowed without any prompt.
    const CRectSeal plain;
    const Case cases[] = {
        { "no password", &plain, false, {}, true, 0 },
        { "right at once", square.get(), false, { "Seal" }, true, 0 },
        { "case counts, then right", square.get(), false, { "seal", "Seal" }, true, 1 },
        { "cancelled", square.get(), false, { "x", std::nullopt }, false, 1 },
        { "round seal edit", round.get(), true, { "Edit" }, true, 0 },
        { "round seal edit cancelled", round.get(), true, { std::nullopt }, false, 0 },
        { "round seal without copy password", round.get(), false, {}, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        ScopedPrompt scope(prompt);
        // Replies are answered in order; std::nullopt stands for cancelling the prompt.
        for (const auto& r : c.replies)
            prompt.QueueText(r);
        // Edit cases ask through MayEditSeal, all others through MayCopyObject. In the "cancelled"
        // case, "x" is wrong (one message), and the cancel then refuses.
        EXPECT_EQ(c.edit ? MayEditSeal(*c.obj) : MayCopyObject(*c.obj), c.allowed);
        int wrong = 0;
        for (const auto& call : prompt.Calls()) {
            // Each wrong reply must show the wrong-password message once, with the error icon.
            if (call.kind == ScriptedPrompt::Kind::Message && call.text == "密码错误!") {
                ++wrong;
                EXPECT_EQ(call.icon, PromptIcon::Error);
            }
            if (call.kind == ScriptedPrompt::Kind::Text) {
                EXPECT_EQ(call.caption, "印章密码");
                EXPECT_TRUE(call.password);
                if (c.edit)
                    EXPECT_NE(call.text.find(std::to_string(round->MarkNumber())), std::string::npos);
                else
                    EXPECT_EQ(call.text, "请输入印章使用密码:");
            }
        }
        EXPECT_EQ(wrong, c.wrongMessages);
        // No queued answer may be left over. Asking stops at the right reply or a cancel, and the
        // prompt is not shown after that.
        EXPECT_EQ(prompt.PendingAnswers(), 0u);
    }
}

TEST(Seal, DamagedBytesAreReadOrRefusedNeverCrash)
{
    // A seal with every part, and a square seal; bytes changed at random
    // positions, a record cut anywhere. What reads back is arranged and
    // measured as a user's edit would.
    auto seal = CSeal::MakeNew(0, 0);
    seal->SetLowerText(nullptr, Gbk("专用章"));
    seal->SetBottomText(nullptr, 1, Gbk("一"));
    seal->SetBottomText(nullptr, 2, Gbk("二"));
    seal->SetPassword("pw");
    const std::string records[] = { Write(*seal), Write(*CRectSeal::MakeNew(0, 0)) };
    // A fixed seed makes every damaged record, and any failure, repeat from run to run.
    std::mt19937 rng(29);
    int read = 0;
    for (const std::string& original : records)
        for (int round = 0; round < 1500; ++round) {
            std::string bytes = original;
            // One to four bytes are changed in each round.
            const int changes = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < changes; ++i) {
                const size_t at = rng() % bytes.size();
                // A third of the changes write 0xFF and the rest a random byte. The loop never
                // rolls back a change.
                bytes[at] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
            }
            // One round in five is also cut to a random length shorter than the record, possibly
            // zero.
            if (rng() % 5 == 0)
                bytes.resize(rng() % bytes.size());
            Archive ar(bytes);
            std::unique_ptr<CBasicObj> obj;
            try {
                // Reading as CBasicObj accepts either record class; an ArchiveError counts as
                // refused.
                obj = ar.ReadOwned<CBasicObj>();
            } catch (const ArchiveError&) {
                continue;
            }
            // A record may read back as no object at all; there is nothing to exercise then.
            if (!obj)
                continue;
            ++read;
            (void)obj->GetBoundRect();
            // Seals that did read are arranged and have their ring resized, so the damaged values
            // are used as a user's edit would use them.
            if (auto* s = DynamicCast<CSeal>(obj.get())) {
                s->Arrange(CSeal::Upper);
                s->Arrange(CSeal::Lower);
                s->SetRingRadius(nullptr, 200);
                (void)s->GetBoundRect();
            }
        }
    // At least one damaged record must read back, or the checks after reading would never run.
    EXPECT_GT(read, 0);
}
