// The archive stream: encodings of strings and counts, the object-reference
// protocol, and the refusal of inconsistent streams.
#include "model/archive.h"
#include "model/basic_obj.h"
#include "model/class_registry.h"
#include "model/password.h"
#include "model/work_form.h"
#include "support/bytes.h"
#include "text/text_obj.h"

#include <gtest/gtest.h>

using mirel::Archive;
using mirel::ArchiveError;
using mirel::test::Bytes;
using mirel::test::Hex;

// The length prefix has three forms. Up to 254 it is one byte. From 255 it is the byte 0xFF
// followed by a 16-bit length, up to 65533. At 65534 the 16-bit slot holds 0xFFFF and a 32-bit
// length follows. A 16-bit value of 0xFFFE in that slot announces UTF-16 (see
// WideStringIsReadAsGbk), so 65534 cannot be written there.
TEST(Archive, CountedStringLengthForms)
{
    struct Case {
        size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        { 0, Bytes().u8(0) },
        { 254, Bytes().u8(254) },
        { 255, Bytes().u8(0xFF).u16(255) },
        { 65533, Bytes().u8(0xFF).u16(65533) },
        { 65534, Bytes().u8(0xFF).u16(0xFFFF).u32(65534) },
        { 70000, Bytes().u8(0xFF).u16(0xFFFF).u32(70000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        Archive out;
        out.WriteString(text);
        const std::string& bytes = out.Buffer();
        // The written record is only the prefix plus the raw characters, with no terminator or
        // padding.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix));
        Archive in(bytes);
        EXPECT_EQ(in.ReadString(), text);
        // Nothing may be left over, so the reader uses exactly the bytes the writer produced.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// After the marker, the count 3 gives the number of 16-bit code units. The result is in GBK: each
// of the two Chinese characters becomes two bytes and 'A' one byte, 5 bytes in all.
TEST(Archive, WideStringIsReadAsGbk)
{
    // 0xFF 0xFFFE announces UTF-16; then the length in the ordinary form.
    const std::string bytes = Bytes().u8(0xFF).u16(0xFFFE).u8(3).u16(u'工').u16(u'作').u16('A');
    Archive in(bytes);
    EXPECT_EQ(Hex(in.ReadString()),
        Hex("\xB9\xA4\xD7\xF7"
            "A"));
}

// A count below 0xFFFF takes 2 bytes. From 0xFFFF up, the 16-bit 0xFFFF is followed by a 32-bit
// value, 6 bytes in all.
TEST(Archive, CountForms)
{
    for (size_t n : { 0u, 1u, 0xFFFEu, 0xFFFFu, 0x12345u }) {
        SCOPED_TRACE(n);
        Archive out;
        out.WriteCount(n);
        EXPECT_EQ(out.Buffer().size(), n < 0xFFFF ? 2u : 6u);
        // ReadCount checks the count against the data that remains, at the given bytes per
        // element. Here that is one byte each, so n zero bytes are appended to keep every case
        // readable.
        std::string bytes = out.Buffer() + std::string(n, '\0');
        Archive in(bytes);
        EXPECT_EQ(in.ReadCount(1), n);
    }
}

TEST(Archive, RefusesLengthsAndCountsBeyondTheData)
{
    // Each malformed string must throw ArchiveError instead of reading past the buffer or taking
    // the wide marker twice.
    const std::string cases[] = {
        Bytes().u8(10).raw("abc"), // string longer than the data
        Bytes().u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF), // huge length, no data
        Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFE), // nested wide marker
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(Hex(c));
        Archive in(c);
        EXPECT_THROW(in.ReadString(), ArchiveError);
    }
    // A million elements of two bytes each are far more than the two bytes that follow, so the
    // count is refused before anything is read.
    const std::string countBytes = Bytes().u16(0xFFFF).u32(1000000).u16(0);
    Archive counts(countBytes);
    EXPECT_THROW(counts.ReadCount(2), ArchiveError);
}

// Each case gives the plain text, whether it can be stored, and the scrambled bytes expected.
TEST(Archive, PasswordScrambling)
{
    struct Case {
        std::string plain;
        bool storable;
        std::string scrambled;
    };
    const Case cases[] = {
        { "", true, "" },
        { "abc", true, "\x5F\x5E\x60" },
        { "\r\nab", true, "" }, // CR LF is skipped for the printable test
        { "\xC3\xDC\xC2\xEB", false, "" }, // begins with a Chinese character
        { "\x01x", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.plain));
        const auto s = mirel::ScramblePassword(c.plain);
        EXPECT_EQ(s.has_value(), c.storable);
        // An empty expected value means the scrambled bytes are not checked; only the round trip
        // through UnscramblePassword is.
        if (s && !c.scrambled.empty()) {
            EXPECT_EQ(Hex(*s), Hex(c.scrambled));
        }
        if (s) {
            EXPECT_EQ(mirel::UnscramblePassword(*s), c.plain);
        }
    }
    // A scrambled form with a zero byte cannot be stored: 0x04 at i = 2 becomes 0.
    EXPECT_FALSE(mirel::CanStorePassword("a\x04"));
    // Plain ASCII letters scramble without making a zero byte, so the password can be stored.
    EXPECT_TRUE(mirel::CanStorePassword("secret"));
}

// The first WriteObject of a class writes a class record. The next object of the same class names
// class index 1 with the high bit set, which is 0x8001 stored low byte first as 01 80. The null
// pointer is written as a null reference and read back as nullptr.
TEST(Archive, ObjectReferencesAreRecreatedByClass)
{
    Archive out;
    CTextObj a;
    a.SetRect(1, 2, 3, 4);
    CTextObj b;
    b.SetRect(5, 6, 7, 8);
    out.WriteObject(&a);
    out.WriteObject(&b);
    out.WriteObject(nullptr);
    const std::string bytes = out.TakeBuffer();
    // The second object is tagged with the class index of the first (1).
    EXPECT_NE(bytes.find(std::string("\x01\x80", 2)), std::string::npos);

    Archive in(bytes);
    auto ra = in.ReadOwned<CTextObj>();
    // Asking for the base class still rebuilds the object by its recorded class, which IsKindOf
    // confirms.
    auto rb = in.ReadOwned<CBasicObj>();
    auto rn = in.ReadOwned<CTextObj>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->GetRect(), a.GetRect());
    EXPECT_EQ(rb->GetRect(), b.GetRect());
    EXPECT_TRUE(rb->IsKindOf(CTextObj::kClass));
    EXPECT_EQ(rn, nullptr);
}

// A second owning place that names an object by index gets nothing: the
// object keeps the place where it first stood.
TEST(Archive, SecondOwningPlaceOfAnObjectGetsNothing)
{
    CTextObj t;
    Archive out;
    out.WriteObject(&t);
    out.WriteObject(&t);
    const std::string bytes = out.TakeBuffer();
    // The second write of the same object is only its object index 2 as a 16-bit value. It is read
    // as a reference to an object that is already owned.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 2)), "02 00 ");
    Archive in(bytes);
    auto first = in.ReadOwned<CTextObj>();
    auto second = in.ReadOwned<CTextObj>();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

// Every case must end in ArchiveError. Most read two objects in a row, so a bad second reference
// is reached after the valid first record.
TEST(Archive, RefusesInconsistentReferences)
{
    // One valid object (class index 1, object index 2) followed by a second reference.
    CTextObj t;
    Archive out;
    out.WriteObject(&t);
    const std::string first = out.TakeBuffer();

    struct Case {
        const char* what;
        std::string bytes;
        bool expectWorkForm = false;
    };
    const Case cases[] = {
        { "index outside the table", Bytes().u16(5).str() },
        { "big index outside the table", Bytes().u16(0x7FFF).u32(1000).str() },
        { "class index outside the table", Bytes().u16(0x8009).str() },
        { "unregistered class", Bytes().newClass(2000, "CNoSuchClass").str() },
        { "name of 64 characters", Bytes().newClass(2000, std::string(64, 'C')).str() },
        { "class of the run-time tools", Bytes().newClass(2000, "CSelectTool").str() },
        { "class not of the expected kind", Bytes().newClass(2000, "CDocInfo").str(), true },
        { "class index where an object is expected", first + Bytes().u16(1).str() },
        { "object index where a class is expected", first + Bytes().u16(0x8002).str() },
        { "truncated record", first.substr(0, first.size() - 3) },
        { "record of a class not built yet", Bytes().newClass(2003, "CTableFrame").rect(0, 0, 0, 0).str() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Archive in(c.bytes);
        // The CDocInfo record reads as a valid object. It fails only when a CWorkForm is asked
        // for, so that case uses the typed read.
        if (c.expectWorkForm) {
            EXPECT_THROW(in.ReadOwned<CWorkForm>(), ArchiveError);
            continue;
        }
        EXPECT_THROW(
            {
                auto one = in.ReadOwnedAny();
                auto two = in.ReadOwnedAny();
            },
            ArchiveError);
    }
}

namespace {
// Nests itself as deep as the data says.
class CTestNest : public CBasicObj {
    // Test class whose record holds exactly one nested object, or null, read and written through
    // the same archive calls as real model objects.
    MIREL_DECLARE_CLASS(CTestNest)
public:
    std::unique_ptr<CBasicObj> inner;
    void Serialize(mirel::Archive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteObject(inner.get());
        else
            inner = ar.ReadOwned<CBasicObj>();
    }
};
// Registered with schema 2000, the value the byte builder writes in its class records below.
MIREL_IMPLEMENT_CLASS(CTestNest, &CBasicObj::kClass, 2000)
} // namespace

TEST(Archive, NestingIsBounded)
{
    // Registration is needed first. Without it the class name in the stream is unknown, and the
    // read fails as in the "unregistered class" case.
    mirel::ClassRegistry::Instance().Register(&CTestNest::kClass);
    Bytes b;
    b.newClass(2000, "CTestNest");
    // Each 0x8001 names class index 1 again, so it starts another CTestNest inside the last one.
    // The closing 0 is the null that ends the chain.
    for (int i = 0; i < 100000; ++i)
        b.u16(0x8001);
    b.u16(0);
    Archive in(b.str());
    try {
        in.ReadOwnedAny();
        FAIL() << "a chain of 100000 nested objects was accepted";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::TooDeep);
    }

    // Within the bound it reads.
    Bytes ok;
    ok.newClass(2000, "CTestNest");
    for (int i = 0; i < 50; ++i)
        ok.u16(0x8001);
    ok.u16(0);
    Archive fine(ok.str());
    EXPECT_NE(fine.ReadOwnedAny(), nullptr);
}

namespace {
// Asks for its schema twice while reading.
class CTestSchema : public CBasicObj {
    // Test class that records what GetObjectSchema returns on its first and second call while
    // loading.
    MIREL_DECLARE_CLASS(CTestSchema)
public:
    uint32_t first = 0, second = 0;
    void Serialize(mirel::Archive& ar) override
    {
        if (ar.IsLoading()) {
            first = ar.GetObjectSchema();
            second = ar.GetObjectSchema();
        }
    }
};
MIREL_IMPLEMENT_CLASS(CTestSchema, &CBasicObj::kClass, 2003)
} // namespace

// The first call in a record gets the schema 2001. A second call in the same record gets
// 0xFFFFFFFF. The second object, which only names class index 1, still gets 2001 remembered from
// the class record.
TEST(Archive, SchemaIsGivenOncePerRecordAndRemembered)
{
    mirel::ClassRegistry::Instance().Register(&CTestSchema::kClass);
    // Written with schema 2001; the second object of the class uses the remembered schema.
    const std::string bytes = Bytes().newClass(2001, "CTestSchema").u16(0x8001);
    Archive in(bytes);
    auto one = in.ReadOwned<CTestSchema>();
    auto two = in.ReadOwned<CTestSchema>();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->first, 2001u);
    EXPECT_EQ(one->second, 0xFFFFFFFFu);
    EXPECT_EQ(two->first, 2001u);
}
