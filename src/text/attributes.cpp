/*
 * Implements the attribute records. This covers comparing sentence formats, setting or testing one
 * member by attribute code, and a reference-counted, copy-on-write holder for sentence attributes.
 * Holders share a heap Record, and its count changes only through Acquire and Release. The default
 * record is made once and never freed. Interned hands out records from a small per-thread cache,
 * so runs with identical attributes share one. Mutable gives a holder a private copy before
 * returning a writable reference whenever any other holder, or the cache, also refers to the
 * record.
 */
#include "text/attributes.h"

#include "model/basic_obj.h"
#include "text/emend.h"

#include <array>
#include <atomic>
#include <functional>

namespace mirel {

bool SentenceAttributes::SameFormat(const SentenceAttributes& o) const
{
    // Revision records match when both are absent, or when both are present and SameAs agrees. One
    // present and one absent counts as different.
    const bool emendEqual = (!emend && !o.emend) || (emend && o.emend && emend->SameAs(*o.emend));
    return emendEqual && faceName == o.faceName && color == o.color && weight == o.weight && italic == o.italic
        && charMargin == o.charMargin && underline == o.underline && strikeOut == o.strikeOut && scale == o.scale
        && senType == o.senType && autoCommand == o.autoCommand && backColor == o.backColor && effect == o.effect
        && sizeCode == o.sizeCode;
}

// ---------------------------------------------------------------- sharing

SharedSentenceAttributes::Record* SharedSentenceAttributes::Record::Acquire(Record* r)
{
    // The caller already holds a reference to r, so the count cannot reach zero while it is being
    // raised.
    r->refs.fetch_add(1, std::memory_order_relaxed);
    return r;
}

void SharedSentenceAttributes::Record::Release(Record* r)
{
    // fetch_sub returns the old count. An old count of 1 means this was the last holder, so the
    // record is deleted here.
    if (r->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete r;
}

namespace {

// Every member, and the very same revision record.
bool Identical(const SentenceAttributes& a, const SentenceAttributes& b)
{
    // Unlike SameFormat, the revision record is compared by pointer. Two runs with equal but
    // distinct revision records are not Identical, so Interned gives them separate records.
    return a.emend == b.emend && a.faceName == b.faceName && a.color == b.color && a.weight == b.weight
        && a.italic == b.italic && a.charMargin == b.charMargin && a.underline == b.underline
        && a.strikeOut == b.strikeOut && a.scale == b.scale && a.senType == b.senType && a.autoCommand == b.autoCommand
        && a.backColor == b.backColor && a.effect == b.effect && a.sizeCode == b.sizeCode;
}

size_t HashOf(const SentenceAttributes& a)
{
    // The face name's hash seeds the value. Each numeric member is widened to 64 bits and folded
    // in by a multiply and then an xor.
    size_t h = std::hash<std::string>()(a.faceName);
    for (int64_t v : { int64_t(a.color), int64_t(a.weight), int64_t(a.italic), int64_t(a.charMargin),
             int64_t(a.underline), int64_t(a.strikeOut), int64_t(a.scale), int64_t(a.senType), int64_t(a.backColor),
             int64_t(a.effect), int64_t(a.sizeCode) })
        h = h * 1099511628211u ^ static_cast<size_t>(v);
    // The command and the revision pointer are xored in last. Every input here is also compared by
    // Identical, so identical attributes always land in the same slot.
    return h ^ std::hash<std::string>()(a.autoCommand) ^ std::hash<const void*>()(a.emend.get());
}

} // namespace

// The default record gains one more reference, and nothing is allocated.
SharedSentenceAttributes::SharedSentenceAttributes()
    : record_(Record::Acquire(DefaultRecord()))
{
}

// A fresh record with a count of 1. It is not looked up in the cache and not shared until copied.
SharedSentenceAttributes::SharedSentenceAttributes(const SentenceAttributes& a)
    : record_(new Record(a))
{
}

SharedSentenceAttributes::SharedSentenceAttributes(const SharedSentenceAttributes& o) noexcept
    : record_(Record::Acquire(o.record_))
{
}

SharedSentenceAttributes& SharedSentenceAttributes::operator=(const SharedSentenceAttributes& o) noexcept
{
    // Acquire comes before Release. Assigning a holder to itself therefore never lets the count
    // fall to zero and free the record still in use.
    Record* old = record_;
    record_ = Record::Acquire(o.record_);
    Record::Release(old);
    return *this;
}

SharedSentenceAttributes::~SharedSentenceAttributes()
{
    Record::Release(record_);
}

SentenceAttributes& SharedSentenceAttributes::Mutable()
{
    // A record held by one run and by a cache slot has count 2, so it is copied. The default
    // record keeps its own never-released reference, so it is always copied too. Writing never
    // changes a record another holder sees.
    if (record_->refs.load(std::memory_order_acquire) != 1) {
        // The copy starts at count 1. Release then drops only this holder's share of the old
        // record.
        Record* copy = new Record(record_->value);
        Record::Release(record_);
        record_ = copy;
    }
    return record_->value;
}

SharedSentenceAttributes SharedSentenceAttributes::Interned(const SentenceAttributes& a)
{
    // Each thread keeps the last formats it met, one per slot of a small
    // table; a run with the same attributes shares that record.
    struct Cache {
        // Each slot owns one reference to its record, and a null slot is empty.
        std::array<Record*, 64> slots {};
        ~Cache()
        {
            // Runs at thread exit. Records still held by runs outlive the cache.
            for (Record* r : slots)
                if (r)
                    Record::Release(r);
        }
    };
    thread_local Cache cache;
    // The index is the hash modulo 64. Two formats with the same index evict each other, so only
    // the last one met is shared.
    Record*& slot = cache.slots[HashOf(a) % cache.slots.size()];
    if (!slot || !Identical(slot->value, a)) {
        if (slot)
            Record::Release(slot);
        // Attributes equal to the defaults reuse the default record instead of allocating.
        slot = Identical(DefaultRecord()->value, a) ? Record::Acquire(DefaultRecord()) : new Record(a);
    }
    // The slot keeps its reference and the returned holder gets one of its own. The private
    // constructor takes that reference without acquiring again.
    return SharedSentenceAttributes(Record::Acquire(slot));
}

// The defaults, shared by every new run; never freed.
SharedSentenceAttributes::Record* SharedSentenceAttributes::DefaultRecord()
{
    // Allocated on first use. Its starting count of 1 is never released, so no holder's Release
    // can delete it.
    static auto* const record = new Record(SentenceAttributes {});
    return record;
}

bool SentenceAttributes::Set(int code, const AttrValue& v)
{
    switch (code) {
    case kAttrFaceName:
        // Codes 1 and 19 copy the text, codes 3 and 32 read the value as a colour, and the rest
        // read it as an integer. Code 36 is not handled here, so Set returns false for it.
        faceName = v.text;
        return true;
    case kAttrSizeCode:
        sizeCode = v.Int();
        return true;
    case kAttrColor:
        color = v.Color();
        return true;
    case kAttrWeight:
        weight = v.Int();
        return true;
    case kAttrItalic:
        italic = v.Int();
        return true;
    case kAttrCharMargin:
        charMargin = v.Int();
        return true;
    case kAttrUnderline:
        underline = v.Int();
        return true;
    case kAttrStrikeOut:
        strikeOut = v.Int();
        return true;
    case kAttrScale:
        scale = v.Int();
        return true;
    case kAttrSenType:
        senType = v.Int();
        return true;
    case kAttrAutoCommand:
        autoCommand = v.text;
        return true;
    case kAttrEffect:
        effect = v.Int();
        return true;
    case kAttrBackColor:
        backColor = v.Color();
        return true;
    default:
        return false;
    }
}

bool SentenceAttributes::Matches(int code, const AttrValue& v) const
{
    switch (code) {
    case kAttrFaceName:
        return v.text == kDefaultFace;
    case kAttrSizeCode:
        return sizeCode == v.Int();
    case kAttrColor:
        return color == v.Color();
    case kAttrWeight:
        return weight == v.Int();
    case kAttrItalic:
        return italic == v.Int();
    case kAttrCharMargin:
        return charMargin == v.Int();
    case kAttrUnderline:
        return underline == v.Int();
    case kAttrStrikeOut:
        return strikeOut == v.Int();
    case kAttrScale:
        return scale == v.Int();
    case kAttrSenType:
        return senType == v.Int();
    case kAttrAutoCommand:
        return v.text.empty();
    case kAttrEffect:
        return effect == v.Int();
    case kAttrBackColor:
        return backColor == v.Color();
    case kAttrEmend:
        // Matches with no revision record, or with a record that has no entries.
        return !emend || emend->IsEmpty();
    default:
        return false;
    }
}

bool ParagraphAttributes::Set(int code, const AttrValue& v)
{
    switch (code) {
    case kAttrVerAlignment:
        verAlignment = v.Int();
        return true;
    case kAttrAlignment:
        alignment = v.Int();
        return true;
    case kAttrLineSpace:
        lineSpace = v.Int();
        return true;
    case kAttrFirstLineIndent:
        firstLineIndent = v.Int();
        return true;
    default:
        return false;
    }
}

bool ParagraphAttributes::Matches(int code, const AttrValue& v) const
{
    switch (code) {
    case kAttrVerAlignment:
        return verAlignment == v.Int();
    case kAttrAlignment:
        return alignment == v.Int();
    case kAttrLineSpace:
        return lineSpace == v.Int();
    case kAttrFirstLineIndent:
        return firstLineIndent == v.Int();
    default:
        return false;
    }
}

bool TextObjAttributes::Set(int code, const AttrValue& v)
{
    switch (code) {
    case kAttrLeftMargin:
        leftMargin = v.Int();
        return true;
    case kAttrTopMargin:
        topMargin = v.Int();
        return true;
    case kAttrRightMargin:
        rightMargin = v.Int();
        return true;
    case kAttrQuickMenuName:
        quickMenuName = v.text;
        return true;
    case kAttrQuickInputReplace:
        quickInputReplace = v.Int();
        return true;
    case kAttrObjName:
        objName = v.text;
        return true;
    case kAttrRowLine:
        rowLine = v.Int();
        return true;
    case kAttrRowLineColor:
        rowLineColor = v.Color();
        return true;
    case kAttrQuickInputList:
        quickInputList = v.text;
        return true;
    default:
        return false;
    }
}

bool TextObjAttributes::Matches(int code, const AttrValue& v) const
{
    switch (code) {
    case kAttrLeftMargin:
    case kAttrTopMargin:
    case kAttrRightMargin:
        return leftMargin == v.Int();
    case kAttrQuickMenuName:
    case kAttrObjName:
    case kAttrQuickInputList:
        return v.text.empty();
    case kAttrQuickInputReplace:
        return quickInputReplace == v.Int();
    case kAttrRowLine:
        return rowLine == v.Int();
    case kAttrRowLineColor:
        return rowLineColor == v.Color();
    default:
        return false;
    }
}

TextObjAttributes TextObjAttributes::ArchiveDefaults()
{
    TextObjAttributes t;
    // Only the margins differ from a default-built record, at 5 instead of 15. Every other member
    // keeps its default.
    t.leftMargin = t.topMargin = t.rightMargin = 5;
    return t;
}

bool IsPrintableFaceName(std::string_view gbk)
{
    // For example, "" passes. "@" fails, because nothing is left once the prefix is skipped. "@A"
    // tests 'A'. A name starting with a tab fails.
    if (gbk.empty())
        return true;
    if (gbk.front() == '@')
        gbk.remove_prefix(1);
    if (gbk.empty())
        return false;
    const auto first = static_cast<unsigned char>(gbk.front());
    // Lead bytes of 0x80 and above are greater than 0x20, so names in double-byte characters pass.
    return first > 0x20 && first != 0x7F;
}

} // namespace mirel
