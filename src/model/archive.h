#pragma once
// The archive stream: little-endian values, counted strings, counts and
// object references with one index table per stream. The same stream carries
// document files, clipboard data and undo buffers.
//
// Reading treats the bytes as hostile: every count and length is checked
// against the bytes left before anything is allocated, nesting is bounded,
// and any inconsistency throws ArchiveError, which aborts the whole read.
//
// Ownership while reading. Every object the stream creates takes an entry
// in its index table, and a later reference by index may name it. The table
// never holds a freed object: an object destroyed during the read (an owner
// replacing what it read, a record failing half way) is forgotten at once,
// and a reference to it is refused; objects set aside with Adopt, and
// records let go with Discard, remain reachable until the stream ends. A
// reference is checked against the entry (its kind and class) before the
// object itself is touched. An object has one owner: a second owning place
// that names it by index (other writers store shared objects that way)
// gets nothing, so the object is kept once, where it first stood; slots
// that can use an object without owning it ask for it with
// ReadOwnedOrShared or ReadLink.
#include "model/geometry.h"
#include "model/mirel_object.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// Values are copied as they lie in memory, which is the file's byte order.
static_assert(std::endian::native == std::endian::little, "the archive assumes a little-endian host");

class ArchiveError : public std::runtime_error {
public:
    enum class Kind {
        EndOfData, // reading past the end
        BadIndex, // object or class index outside the table, or of the wrong kind
        BadClass, // unregistered class, over-long name, class not of the expected kind
        BadRecord, // a record that contradicts itself (bad count, shared owned object, cycle)
        TooDeep, // nesting beyond the bound
        TooLarge, // more objects than an input of its size can describe
        Unsupported, // a registered class whose record this build cannot read or write
    };
    ArchiveError(Kind kind, const std::string& what)
        : std::runtime_error(what)
        , kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Where a reading stream takes the bytes it has not seen yet, for inputs
// read in pieces (files): ReadAt copies up to n bytes from `offset` into
// `dst` and returns how many it copied (fewer only when the data ended,
// e.g. a file cut short while it is read).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    virtual size_t ReadAt(uint64_t offset, char* dst, size_t n) = 0;
};

class Archive {
public:
    // A stream that writes into an in-memory buffer.
    Archive();
    // A stream that hands what it wrote to `sink` in blocks of about
    // kSinkBlock bytes, and the rest on Flush(); for files of any size.
    using Sink = std::function<void(std::string_view)>;
    explicit Archive(Sink sink);
    // A stream that reads the given bytes (which must outlive the stream).
    explicit Archive(std::string_view data);
    explicit Archive(std::string&&) = delete; // the bytes must outlive the stream
    // A stream that reads from `source` (which must outlive the stream)
    // through a window of kWindow bytes: its memory does not grow with the
    // input, and a reference back to an earlier record reads it again.
    explicit Archive(ByteSource& source);
    static constexpr size_t kWindow = size_t(1) << 20;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }

    // --- writing ---
    const std::string& Buffer() const { return out_; }
    std::string TakeBuffer() { return std::move(out_); }
    void Flush();
    void WriteU8(uint8_t v)
    {
        out_.push_back(static_cast<char>(v));
        MaybeFlush();
    }
    void WriteI16(int16_t v) { WriteRaw(&v, 2); }
    void WriteU16(uint16_t v) { WriteRaw(&v, 2); }
    void WriteI32(int32_t v) { WriteRaw(&v, 4); }
    void WriteU32(uint32_t v) { WriteRaw(&v, 4); }
    void WriteFloat(float v) { WriteRaw(&v, 4); }
    void WriteDouble(double v) { WriteRaw(&v, 8); }
    void WriteRect(const Rect& r);
    void WriteBytes(std::string_view bytes)
    {
        out_.append(bytes);
        MaybeFlush();
    }
    void WriteString(std::string_view text); // counted string, ANSI (GBK) bytes
    void WriteCount(size_t count);
    void WriteObject(const CMirelObject* obj); // null, index of a stored object, or a new record
    // Writes the object as a new record without remembering it: for records
    // made only to be written (attribute records), which nothing refers to.
    void WriteFresh(const CMirelObject& obj);

    // --- reading ---
    size_t Remaining() const { return total_ - Position(); }
    size_t Position() const { return base_ + pos_; }
    uint8_t ReadU8();
    int16_t ReadI16() { return ReadValue<int16_t>(); }
    uint16_t ReadU16() { return ReadValue<uint16_t>(); }
    int32_t ReadI32() { return ReadValue<int32_t>(); }
    uint32_t ReadU32() { return ReadValue<uint32_t>(); }
    float ReadFloat() { return ReadValue<float>(); }
    double ReadDouble() { return ReadValue<double>(); }
    Rect ReadRect();
    std::string ReadBytes(size_t n);
    std::string ReadString();
    // Passes over a counted string without keeping it.
    void SkipString();
    // A count of elements that each take at least minBytesEach bytes; a count
    // that cannot fit in what is left is a failure.
    uint32_t ReadCount(size_t minBytesEach = 1);

    // An object in a slot that owns it: null, or a new object of the expected
    // class (or one derived from it), which the caller owns. A reference by
    // index to an object that already has its place yields null (the object
    // is kept once, where it first stood); a reference to a record the
    // stream let go (Discard) yields a fresh copy of it.
    template <class T> std::unique_ptr<T> ReadOwned()
    {
        return std::unique_ptr<T>(static_cast<T*>(ReadObject(&T::kClass, Slot::Owned).fresh));
    }
    std::unique_ptr<CMirelObject> ReadOwnedAny()
    {
        return std::unique_ptr<CMirelObject>(ReadObject(nullptr, Slot::Owned).fresh);
    }

    // A slot that can also use an object read earlier without owning it
    // (an attribute record applied again): `owned` for a new object,
    // `shared` for a reference to a live one, both null for null.
    template <class T> struct OwnedOrShared {
        std::unique_ptr<T> owned;
        T* shared = nullptr;
        T* get() const { return owned ? owned.get() : shared; }
    };
    template <class T> OwnedOrShared<T> ReadOwnedOrShared()
    {
        const Found found = ReadObject(&T::kClass, Slot::OwnedOrShared);
        return { std::unique_ptr<T>(static_cast<T*>(found.fresh)), static_cast<T*>(found.shared) };
    }

    // An object in a slot that only points at it: null or a reference to an
    // object already read earlier in the stream.
    template <class T> T* ReadLink() { return static_cast<T*>(ReadObject(&T::kClass, Slot::Link).shared); }

    // Keeps an object alive as long as the stream: objects made only to be
    // written (attribute records), which the writer knows by address, and
    // objects read and then replaced or set aside, which a later reference
    // may still name.
    void Adopt(std::unique_ptr<CMirelObject> obj);
    // Lets go of an object read only to be applied (an attribute record).
    // When its record held no objects it is freed, and a later reference
    // reads its bytes again; otherwise the stream keeps it.
    void Discard(std::unique_ptr<CMirelObject> obj);

    // Reading: what the objects read take in memory is bounded by a multiple
    // of the input's size (plus an allowance for small inputs), so that no
    // input, however crafted, makes the reader take more. Every object
    // created counts its size; a record that makes objects of its own
    // accord (a row given its first run) counts them with Charge.
    static constexpr size_t kMemoryFactor = 4;
    static constexpr size_t kMemoryAllowance = size_t(64) << 20;
    void Charge(size_t bytes)
    {
        charged_ += bytes;
        if (charged_ > budget_)
            FailTooLarge();
    }
    size_t Charged() const { return charged_; }
    // A list that announces `count` objects of at least `bytesEach` bytes
    // in memory: refused at once when they cannot fit in what the bound
    // leaves, before any of them is made.
    void ExpectObjects(uint32_t count, size_t bytesEach)
    {
        const size_t left = budget_ > charged_ ? budget_ - charged_ : 0;
        if (bytesEach && count > left / bytesEach)
            FailTooLarge();
    }
    // Another bound than the factor and allowance (tests, embedders).
    void SetMemoryLimit(size_t bytes) { budget_ = bytes; }

    // Reading: `progress` is called with the position each time about
    // `every` more bytes have been read, to show progress, to stop the read
    // by throwing, or to release input already read.
    void SetReadProgress(size_t every, std::function<void(size_t position)> progress);

    // The schema of the record being read. A record asks once; a second
    // query in the same record answers 0xFFFFFFFF, so a class that needs the
    // schema in a base and a derived part passes it on.
    uint32_t GetObjectSchema();

    static constexpr int kMaxDepth = 200;
    static constexpr uint32_t kMaxTableSize = 0x3FFFFFFE;

private:
    void WriteRaw(const void* p, size_t n)
    {
        out_.append(static_cast<const char*>(p), n);
        MaybeFlush();
    }
    void MaybeFlush()
    {
        if (sink_ && out_.size() >= kSinkBlock)
            Flush();
    }
    static constexpr size_t kSinkBlock = 64 * 1024;
    void ReadRaw(void* p, size_t n);
    // The primitives are read inline: a document is millions of them.
    template <class T> T ReadValue()
    {
        if (sizeof(T) > in_.size() - pos_)
            Fill(sizeof(T));
        T v;
        std::memcpy(&v, in_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    [[noreturn]] static void FailEndOfData();
    [[noreturn]] static void FailTooLarge();
    // Makes at least n bytes from the position available in in_.
    void Need(size_t n)
    {
        if (n > in_.size() - pos_)
            Fill(n);
    }
    void Fill(size_t n);
    // Puts the window at an absolute position, holding at least n bytes.
    void MoveWindow(size_t position, size_t n);
    void SeekTo(size_t position);
    size_t ReadLength();
    size_t ReadStringLength(bool& wide);
    enum class Slot : uint8_t { Owned, OwnedOrShared, Link };
    struct Found {
        CMirelObject* fresh = nullptr; // a new object the caller owns
        CMirelObject* shared = nullptr; // an object read earlier, owned elsewhere
    };
    Found ReadObject(const ClassInfo* expected, Slot slot);
    Found ReadBackReference(uint32_t index, const ClassInfo* expected, Slot slot);
    CMirelObject* ReadRecord(const ClassInfo* cls, uint16_t schema);
    CMirelObject* ReadAgain(uint32_t index);
    void WriteNew(const CMirelObject& obj, bool remember);
    void ProgressReached();
    friend class CMirelObject;
    static void ForgetDestroyed(const CMirelObject* obj) noexcept;
    static bool IsReading(uint64_t serial);

    // One entry of the reading index table: one word, as a large document
    // has millions of entries. Its low three bits say what it names; the rest
    // is a pointer (objects and the records below are aligned to 8 bytes).
    enum class EntryKind : uint8_t {
        Null, // index 0, or an object destroyed during the read
        Class, // a ClassEntry
        Placed, // an object that has its place (its owner holds it)
        Kept, // an object the stream owns until it ends
        Replay, // a ReplayEntry: a record let go
    };
    struct ClassEntry {
        const ClassInfo* cls;
        uint16_t schema; // the descriptor's
    };
    struct ReplayEntry {
        const ClassInfo* cls;
        uint32_t start; // where the record starts
        uint16_t schema;
    };
    struct Entry {
        uintptr_t word = 0;
        static Entry Of(const void* p, EntryKind kind)
        {
            return { reinterpret_cast<uintptr_t>(p) | static_cast<uintptr_t>(kind) };
        }
        EntryKind Kind() const { return static_cast<EntryKind>(word & 7); }
        const void* Ptr() const { return reinterpret_cast<const void*>(word & ~uintptr_t(7)); }
        const ClassEntry* Class() const
        {
            return Kind() == EntryKind::Class ? static_cast<const ClassEntry*>(Ptr()) : nullptr;
        }
        const ReplayEntry* Replay() const
        {
            return Kind() == EntryKind::Replay ? static_cast<const ReplayEntry*>(Ptr()) : nullptr;
        }
        CMirelObject* Object() const
        {
            return Kind() == EntryKind::Placed || Kind() == EntryKind::Kept
                ? static_cast<CMirelObject*>(const_cast<void*>(Ptr()))
                : nullptr;
        }
    };
    // The entry of an object this stream read and still knows, or null.
    Entry* EntryOf(const CMirelObject* obj);

    bool storing_;
    std::string out_;
    Sink sink_;
    std::string_view in_; // the bytes at hand: all of them, or the window
    size_t pos_ = 0; // in in_
    size_t base_ = 0; // where in_ starts in the input
    size_t total_ = 0; // the size of the input
    ByteSource* source_ = nullptr;
    std::string window_;
    // The reading index table, in blocks that never move: growing it copies
    // nothing, and its memory comes back from one file to the next.
    class EntryTable {
    public:
        size_t size() const { return size_; }
        Entry& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
        Entry& back() { return (*this)[size_ - 1]; }
        void push_back(const Entry& e)
        {
            if (size_ % kBlock == 0)
                blocks_.push_back(std::make_unique<Entry[]>(kBlock));
            (*this)[size_++] = e;
        }

    private:
        static constexpr size_t kBlock = 4096;
        std::vector<std::unique_ptr<Entry[]>> blocks_;
        size_t size_ = 0;
    };
    EntryTable table_; // reading: index -> entry (0 is null)
    std::deque<ClassEntry> classes_; // what the class entries point to
    std::deque<ReplayEntry> replays_; // what the replay entries point to
    struct WriteIndex;
    std::unique_ptr<WriteIndex> written_; // writing: object/class -> index
    std::vector<std::unique_ptr<CMirelObject>> kept_; // objects kept that have no entry
    uint64_t readSerial_ = 0; // reading: this stream's mark on the objects it read
    Archive* outerReader_ = nullptr; // reading: the stream reading around this one
    uint32_t lastObject_ = 0; // reading: the index of the last object created,
    size_t lastRecordStart_ = 0; // and where its record starts
    uint16_t lastSchema_ = 0; // and under which schema
    size_t replayed_ = 0; // bytes read again for references to records let go
    size_t charged_ = 0; // memory the objects read take
    size_t budget_ = 0;
    size_t progressEvery_ = 0;
    size_t nextProgress_ = SIZE_MAX;
    std::function<void(size_t)> progress_;
    uint32_t nextIndex_ = 1;
    uint32_t schema_ = 0xFFFFFFFF; // schema of the record being read
    int depth_ = 0;
};

} // namespace mirel
