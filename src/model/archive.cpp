#include "model/archive.h"

#include "model/class_registry.h"
#include "model/slot_pool.h"
#include "platform/gbk.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace mirel {

namespace {
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint16_t kClassBit = 0x8000;
constexpr uint32_t kBigClassBit = 0x80000000;
constexpr uint16_t kWideMarker = 0xFFFE;

[[noreturn]] void Fail(ArchiveError::Kind kind, const char* what)
{
    throw ArchiveError(kind, what);
}
} // namespace

// The writer's table of classes already described: a few dozen at most.
struct Archive::WriteIndex {
    std::vector<std::pair<const ClassInfo*, uint32_t>> classes;
    uint64_t serial = 0; // this stream's mark on the objects it stored

    const uint32_t* FindClass(const ClassInfo* cls) const
    {
        for (const auto& [c, index] : classes)
            if (c == cls)
                return &index;
        return nullptr;
    }
};

namespace {
std::atomic<uint64_t> nextStreamSerial { 1 };
// The streams reading on this thread, a chain from the innermost through
// outerReader_: an object destroyed during a read tells the stream that
// made it (see ForgetDestroyed). A plain pointer, so that it outlives every
// object destroyed at the thread's end.
thread_local Archive* t_innermostReader = nullptr;
} // namespace

Archive::Archive()
    : storing_(true)
    , written_(std::make_unique<WriteIndex>())
{
    written_->serial = nextStreamSerial.fetch_add(1);
}

Archive::Archive(Sink sink)
    : Archive()
{
    sink_ = std::move(sink);
    out_.reserve(kSinkBlock + 4096);
}

void Archive::Flush()
{
    if (sink_ && !out_.empty()) {
        sink_(out_);
        out_.clear();
    }
}

Archive::Archive(ByteSource& source)
    : Archive(std::string_view())
{
    source_ = &source;
    total_ = static_cast<size_t>(source.Size());
    budget_ = kMemoryFactor * total_ + kMemoryAllowance;
}

Archive::Archive(std::string_view data)
    : storing_(false)
    , in_(data)
    , total_(data.size())
{
    budget_ = kMemoryFactor * total_ + kMemoryAllowance;
    readSerial_ = nextStreamSerial.fetch_add(1) | CMirelObject::kReadMark;
    table_.push_back({}); // index 0 stands for null
    outerReader_ = t_innermostReader;
    t_innermostReader = this;
}

Archive::~Archive()
{
    if (storing_)
        return;
    // Stop listening first: the objects freed below, and everything they
    // hold, are no concern of the table any more.
    for (Archive** link = &t_innermostReader; *link; link = &(*link)->outerReader_) {
        if (*link == this) {
            *link = outerReader_;
            break;
        }
    }
    for (size_t i = 1; i < table_.size(); ++i) {
        Entry& e = table_[i];
        if (e.Kind() == EntryKind::Kept) {
            delete e.Object();
            e = {};
        }
    }
}

bool Archive::IsReading(uint64_t serial)
{
    for (const Archive* a = t_innermostReader; a; a = a->outerReader_)
        if (a->readSerial_ == serial)
            return true;
    return false;
}

void Archive::ForgetDestroyed(const CMirelObject* obj) noexcept
{
    for (Archive* a = t_innermostReader; a; a = a->outerReader_) {
        if (a->readSerial_ != obj->streamMark_)
            continue;
        if (Entry* e = a->EntryOf(obj))
            *e = {};
        return;
    }
}

Archive::Entry* Archive::EntryOf(const CMirelObject* obj)
{
    // An entry keeps what it names in the low three bits of the pointer.
    static_assert(sizeof(Entry) == sizeof(void*));
    static_assert(alignof(CMirelObject) >= 8 && alignof(ClassEntry) >= 8 && alignof(ReplayEntry) >= 8);
    if (storing_ || obj->streamMark_ != readSerial_ || obj->streamIndex_ >= table_.size())
        return nullptr;
    Entry& e = table_[obj->streamIndex_];
    return e.Ptr() == obj && e.Object() ? &e : nullptr;
}

// ---------------------------------------------------------------- writing

void Archive::WriteRect(const Rect& r)
{
    WriteI32(r.left);
    WriteI32(r.top);
    WriteI32(r.right);
    WriteI32(r.bottom);
}

void Archive::WriteString(std::string_view text)
{
    const size_t n = text.size();
    if (n < 0xFF) {
        WriteU8(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(n));
    }
    WriteBytes(text);
}

void Archive::WriteCount(size_t count)
{
    if (count < 0xFFFF) {
        WriteU16(static_cast<uint16_t>(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(count));
    }
}

void Archive::WriteObject(const CMirelObject* obj)
{
    if (!obj) {
        WriteU16(kNullTag);
        return;
    }
    if (obj->streamMark_ == written_->serial) {
        const uint32_t n = obj->streamIndex_;
        if (n < kBigTag) {
            WriteU16(static_cast<uint16_t>(n));
        } else {
            WriteU16(kBigTag);
            WriteU32(n);
        }
        return;
    }
    WriteNew(*obj, true);
}

void Archive::WriteFresh(const CMirelObject& obj)
{
    WriteNew(obj, false);
}

void Archive::WriteNew(const CMirelObject& object, bool remember)
{
    const CMirelObject* obj = &object;
    WriteIndex& index = *written_;
    if (nextIndex_ + 2 > kMaxTableSize)
        Fail(ArchiveError::Kind::BadIndex, "object table full");

    const ClassInfo& cls = obj->GetClass();
    if (const uint32_t* found = index.FindClass(&cls)) {
        const uint32_t c = *found;
        if (c < kBigTag) {
            WriteU16(static_cast<uint16_t>(kClassBit + c));
        } else {
            WriteU16(kBigTag);
            WriteU32(kBigClassBit + c);
        }
    } else {
        WriteU16(kNewClassTag);
        WriteU16(cls.schema);
        const size_t len = std::strlen(cls.name);
        WriteU16(static_cast<uint16_t>(len));
        WriteBytes(std::string_view(cls.name, len));
        index.classes.emplace_back(&cls, nextIndex_++);
    }
    // An object written fresh takes its index like any other but is not
    // remembered: nothing can refer to it. Nor is an object that a stream is
    // still reading: that stream's mark must stay (it is written, e.g.
    // cloned, in the middle of a read).
    if (remember && (obj->streamMark_ & CMirelObject::kReadMark) && IsReading(obj->streamMark_))
        remember = false;
    if (remember) {
        obj->streamMark_ = index.serial;
        obj->streamIndex_ = nextIndex_;
    }
    ++nextIndex_;
    const_cast<CMirelObject*>(obj)->Serialize(*this);
}

// ---------------------------------------------------------------- reading

void Archive::FailEndOfData()
{
    Fail(ArchiveError::Kind::EndOfData, "unexpected end of data");
}

void Archive::FailTooLarge()
{
    Fail(ArchiveError::Kind::TooLarge, "more objects than the input can describe");
}

void Archive::Fill(size_t n)
{
    if (!source_ || n > Remaining())
        FailEndOfData();
    MoveWindow(Position(), n);
}

void Archive::MoveWindow(size_t position, size_t n)
{
    const size_t size = std::min(std::max(n, kWindow), total_ - position);
    window_.resize(size);
    size_t done = 0;
    while (done < size) {
        const size_t got = source_->ReadAt(position + done, window_.data() + done, size - done);
        if (got == 0)
            FailEndOfData(); // the input ended early (a file cut short while read)
        done += got;
    }
    in_ = window_;
    base_ = position;
    pos_ = 0;
}

void Archive::SeekTo(size_t position)
{
    if (position >= base_ && position <= base_ + in_.size())
        pos_ = position - base_;
    else if (source_)
        MoveWindow(position, 0);
    else
        FailEndOfData();
}

void Archive::ReadRaw(void* p, size_t n)
{
    Need(n);
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
}

uint8_t Archive::ReadU8()
{
    Need(1);
    return static_cast<uint8_t>(in_[pos_++]);
}

Rect Archive::ReadRect()
{
    Rect r;
    r.left = ReadI32();
    r.top = ReadI32();
    r.right = ReadI32();
    r.bottom = ReadI32();
    return r;
}

std::string Archive::ReadBytes(size_t n)
{
    if (n > Remaining())
        FailEndOfData();
    if (n <= in_.size() - pos_) {
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // Longer than the window holds: what is at hand, then the rest straight
    // from the source.
    const size_t have = in_.size() - pos_;
    const size_t from = Position() + have;
    const size_t next = Position() + n;
    std::string s(in_.substr(pos_));
    s.resize(n);
    for (size_t done = have; done < n;) {
        const size_t got = source_->ReadAt(from + (done - have), s.data() + done, n - done);
        if (got == 0)
            FailEndOfData();
        done += got;
    }
    MoveWindow(next, 0);
    return s;
}

// The length part of a counted string, after a wide marker has been dealt with.
size_t Archive::ReadLength()
{
    const uint8_t b = ReadU8();
    if (b < 0xFF)
        return b;
    const uint16_t w = ReadU16();
    if (w < 0xFFFE)
        return w;
    if (w == kWideMarker)
        Fail(ArchiveError::Kind::BadRecord, "nested wide-string marker");
    return ReadU32();
}

// The length of a counted string, in bytes or, for a wide string (0xFF,
// 0xFFFE, then the length of UTF-16 units in the ordinary form), in units.
// The marker is detected without consuming an ordinary length.
size_t Archive::ReadStringLength(bool& wide)
{
    wide = false;
    if (Remaining() >= 3) {
        Need(3);
        if (static_cast<uint8_t>(in_[pos_]) == 0xFF && static_cast<uint8_t>(in_[pos_ + 1]) == 0xFE
            && static_cast<uint8_t>(in_[pos_ + 2]) == 0xFF) {
            pos_ += 3;
            wide = true;
            const size_t units = ReadLength();
            if (units > Remaining() / 2)
                Fail(ArchiveError::Kind::EndOfData, "wide string longer than the data");
            return units;
        }
    }
    return ReadLength();
}

std::string Archive::ReadString()
{
    bool wide = false;
    const size_t n = ReadStringLength(wide);
    if (!wide)
        return ReadBytes(n);
    std::u16string units(n, u'\0');
    ReadRaw(units.data(), n * 2);
    return Utf16ToGbk(units).text;
}

void Archive::SkipString()
{
    bool wide = false;
    const size_t n = ReadStringLength(wide) * (wide ? 2 : 1);
    if (n > Remaining())
        FailEndOfData();
    SeekTo(Position() + n);
}

uint32_t Archive::ReadCount(size_t minBytesEach)
{
    uint32_t n = ReadU16();
    if (n == 0xFFFF)
        n = ReadU32();
    if (minBytesEach == 0)
        minBytesEach = 1;
    if (n > Remaining() / minBytesEach)
        Fail(ArchiveError::Kind::EndOfData, "count larger than the data left");
    return n;
}

void Archive::Adopt(std::unique_ptr<CMirelObject> obj)
{
    if (!obj)
        return;
    if (Entry* e = EntryOf(obj.get())) {
        *e = Entry::Of(obj.get(), EntryKind::Kept); // the table owns it now
        obj.release();
        return;
    }
    kept_.push_back(std::move(obj));
}

void Archive::Discard(std::unique_ptr<CMirelObject> obj)
{
    if (!obj)
        return;
    Entry* e = EntryOf(obj.get());
    if (!e)
        return; // a copy read again, or never read here: nothing can name it
    // The last object created held no objects of its own: its bytes say all
    // of it, and a later reference reads them again.
    if (obj->streamIndex_ == lastObject_ && lastRecordStart_ <= UINT32_MAX) {
        replays_.push_back({ &obj->GetClass(), static_cast<uint32_t>(lastRecordStart_), lastSchema_ });
        *e = Entry::Of(&replays_.back(), EntryKind::Replay);
        return; // freed here; the entry no longer names it
    }
    Adopt(std::move(obj));
}

void Archive::SetReadProgress(size_t every, std::function<void(size_t)> progress)
{
    progress_ = std::move(progress);
    progressEvery_ = std::max<size_t>(every, 1);
    nextProgress_ = progress_ ? Position() + progressEvery_ : SIZE_MAX;
}

void Archive::ProgressReached()
{
    nextProgress_ = Position() + progressEvery_;
    progress_(Position());
}

uint32_t Archive::GetObjectSchema()
{
    const uint32_t s = schema_;
    schema_ = 0xFFFFFFFF;
    return s;
}

Archive::Found Archive::ReadObject(const ClassInfo* expected, Slot slot)
{
    uint32_t tag = ReadU16();
    bool bigForm = false;
    if (tag == kBigTag) {
        tag = ReadU32();
        bigForm = true;
    }
    if (tag == kNullTag)
        return {};

    const ClassInfo* cls = nullptr;
    uint16_t schema = 0;
    if (!bigForm && tag == kNewClassTag) {
        schema = ReadU16();
        const uint16_t len = ReadU16();
        if (len > ClassRegistry::kMaxNameLength)
            Fail(ArchiveError::Kind::BadClass, "class name too long");
        const std::string name = ReadBytes(len);
        cls = ClassRegistry::Instance().Find(name);
        if (!cls || !cls->create)
            Fail(ArchiveError::Kind::BadClass, "unregistered class");
        if (table_.size() >= kMaxTableSize)
            Fail(ArchiveError::Kind::BadIndex, "object table full");
        classes_.push_back({ cls, schema });
        table_.push_back(Entry::Of(&classes_.back(), EntryKind::Class));
    } else {
        const bool classBit = bigForm ? (tag & kBigClassBit) != 0 : (tag & kClassBit) != 0;
        const uint32_t index = bigForm ? (tag & ~kBigClassBit) : (tag & ~uint32_t(kClassBit));
        if (index == 0 || index >= table_.size())
            Fail(ArchiveError::Kind::BadIndex, "index outside the table");
        if (!classBit)
            return ReadBackReference(index, expected, slot);
        const ClassEntry* c = table_[index].Class();
        if (!c)
            Fail(ArchiveError::Kind::BadIndex, "index names an object where a class is expected");
        cls = c->cls;
        schema = c->schema;
    }

    if (expected && !cls->IsDerivedFrom(expected))
        Fail(ArchiveError::Kind::BadClass, "object of an unexpected class");
    if (slot == Slot::Link)
        Fail(ArchiveError::Kind::BadRecord, "a new object where only a reference may stand");
    if (table_.size() >= kMaxTableSize)
        Fail(ArchiveError::Kind::BadIndex, "object table full");
    if (depth_ >= kMaxDepth)
        Fail(ArchiveError::Kind::TooDeep, "objects nested too deeply");

    // The object, its entry and its owner's pointer to it.
    Charge(SlotFootprint(cls->size) + sizeof(Entry) + sizeof(void*));
    std::unique_ptr<CMirelObject> obj(cls->create());
    const auto index = static_cast<uint32_t>(table_.size());
    table_.push_back(Entry::Of(obj.get(), EntryKind::Placed));
    obj->streamMark_ = readSerial_;
    obj->streamIndex_ = index;
    lastObject_ = index;
    lastRecordStart_ = Position();
    lastSchema_ = schema;
    if (lastRecordStart_ >= nextProgress_)
        ProgressReached();
    const uint32_t savedSchema = schema_;
    schema_ = schema;
    ++depth_;
    obj->Serialize(*this); // on failure the object goes, and its entry with it
    --depth_;
    schema_ = savedSchema;
    return { obj.release(), nullptr };
}

// A reference by index: the entry is checked (kind, class) before anything
// of the object is touched.
Archive::Found Archive::ReadBackReference(uint32_t index, const ClassInfo* expected, Slot slot)
{
    const Entry& e = table_[index];
    switch (e.Kind()) {
    case EntryKind::Null:
        Fail(ArchiveError::Kind::BadIndex, "reference to an object that no longer exists");
    case EntryKind::Class:
        Fail(ArchiveError::Kind::BadIndex, "index names a class where an object is expected");
    case EntryKind::Placed:
    case EntryKind::Kept: {
        // Alive: an object destroyed during the read has left the table.
        if (expected && !e.Object()->GetClass().IsDerivedFrom(expected))
            Fail(ArchiveError::Kind::BadClass, "object of an unexpected class");
        if (slot == Slot::Owned)
            return {}; // it keeps the place where it first stood
        return { nullptr, e.Object() };
    }
    case EntryKind::Replay: {
        if (expected && !e.Replay()->cls->IsDerivedFrom(expected))
            Fail(ArchiveError::Kind::BadClass, "object of an unexpected class");
        CMirelObject* copy = ReadAgain(index);
        if (slot != Slot::Link)
            return { copy, nullptr };
        kept_.emplace_back(copy);
        return { nullptr, copy };
    }
    }
    Fail(ArchiveError::Kind::BadIndex, "damaged index table");
}

// A fresh copy of a record let go, read again from its bytes. Such a record
// held no objects, so reading it again adds nothing to the table; what is
// read again is bounded by a multiple of the input.
CMirelObject* Archive::ReadAgain(uint32_t index)
{
    const ReplayEntry e = *table_[index].Replay();
    if (depth_ >= kMaxDepth)
        Fail(ArchiveError::Kind::TooDeep, "objects nested too deeply");
    const size_t savedPos = Position();
    const uint32_t savedSchema = schema_;
    const size_t entries = table_.size();
    SeekTo(e.start);
    schema_ = e.schema;
    const ClassInfo* cls = e.cls;
    Charge(SlotFootprint(cls->size) + sizeof(void*));
    std::unique_ptr<CMirelObject> obj(cls->create());
    ++depth_;
    obj->Serialize(*this);
    --depth_;
    if (table_.size() != entries)
        Fail(ArchiveError::Kind::BadRecord, "a record read again made new objects");
    replayed_ += Position() - e.start;
    if (replayed_ > 8 * total_ + 65536)
        Fail(ArchiveError::Kind::BadRecord, "too many references to records read again");
    SeekTo(savedPos);
    schema_ = savedSchema;
    return obj.release();
}

} // namespace mirel
