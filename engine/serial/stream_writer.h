#pragma once
// The binary object stream written record by record, for writers that walk
// their own records instead of building a graph of Objects first. Serialize
// writes its graphs through this too, so both give the same bytes for the
// same graph: ids drawn as the platform's serializer draws them, the full
// class record for the first object of a class and a class-with-id after,
// equal strings written once and referenced after, null runs merged.
//
// The caller keeps the breadth-first order: it writes the root, and each
// object, array or list in the order their first references were written,
// which IdOf reports (isNew) and NewId implies.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/serial/internal/nrbf.h"
#include "engine/serial/object.h"
#include "engine/serial/record_set.h"

namespace engine::serial {

class StreamWriter {
public:
    // Classes passed in must be those of `records` (checked with RecordSet::Check).
    explicit StreamWriter(const RecordSet& records) : records_(records) {}
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    struct Drawn {
        std::int32_t id;
        bool isNew;  // first seen: the caller writes it once its turn in the queue comes
    };
    // The id of an object, array or list known by its address. Every lookup
    // draws a number, a repeat too (which keeps its first id, so the number
    // is skipped); only the same one looked up twice in a row draws none.
    Drawn IdOf(const void* identity);
    // The id of something new that nothing else refers to: what IdOf would
    // give it, without keeping it for later lookups.
    std::int32_t NewId();

    void Header(std::int32_t rootId);
    // Room for a stream of about this many bytes, so that it grows once.
    void Reserve(std::size_t bytes) { out_.Reserve(bytes); }

    // An object of `def` (one of the record set's classes); its members
    // follow in declaration order, one call each.
    void BeginObject(std::int32_t id, const ClassDef& def);
    // The platform's generic list of `element`; its three members follow:
    // the store (Reference or Null), then Int32 of the entry count, then Int32
    // of the change count.
    void BeginList(std::int32_t id, const ClassDef& element);

    void Bool(bool v);
    void Int32(std::int32_t v);
    void Int64(std::int64_t v);
    void Float(float v);
    void Double(double v);
    void Date(DateTime v);  // throws SerialError outside 0001..9999
    // Equal strings are found by content: `s` must stay valid until Finish.
    void String(std::string_view s);
    void Null();
    void Reference(std::int32_t id);

    // An array of `element` of `length` entries, given one by one.
    void BeginArray(std::int32_t id, const ClassDef& element, std::size_t length);
    void NullEntries(std::size_t count = 1);
    void EntryReference(std::int32_t id);
    void EndArray();

    // The message end; the stream's bytes.
    std::vector<std::uint8_t> Finish();

private:
    // Equal strings by content, in an open-addressed table of their numbers.
    class StringIds {
    public:
        // The string's number (its place in the order first seen) and whether it is new.
        std::pair<std::uint32_t, bool> Find(std::string_view s);
        std::int32_t& IdOf(std::uint32_t number) { return ids_[number]; }

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t number = 0;  // plus one; 0 is empty
        };
        void Grow();
        std::vector<Slot> slots_;
        std::vector<std::string_view> texts_;
        std::vector<std::int32_t> ids_;
    };

    // What the last lookup was of, so that a repeat of it draws no number.
    struct Looked {
        enum class What : std::uint8_t { Nothing, Library, Object, String } what = What::Nothing;
        const void* object = nullptr;
        std::uint32_t string = 0;
        friend bool operator==(const Looked&, const Looked&) = default;
    };

    std::int32_t LibraryId();
    void ClassRecord(std::int32_t id, const ClassDef& def, bool system);
    void WriteMemberTypes(const std::vector<MemberDef>& members);
    // The member the next value fills; a value of another kind than declared
    // is a fault of the caller, which would otherwise write a damaged file.
    template <class Fits>
    const MemberDef& Next(Fits fits, const char* what);
    void FlushNulls();

    const RecordSet& records_;
    nrbf::ByteWriter out_;
    std::unordered_map<const void*, std::int32_t> objectIds_;
    StringIds strings_;  // views of the caller's strings
    // The id of the first object of each class written; lists by their own class below.
    std::vector<std::pair<const ClassDef*, std::int32_t>> classIds_;
    // The generic list of each element class written: its type name and three members.
    std::deque<std::pair<const ClassDef*, ClassDef>> lists_;
    std::int32_t nextId_ = 1;
    Looked previous_;
    std::int32_t libraryId_ = 0;
    const ClassDef* open_ = nullptr;  // the object or list whose members are being written
    std::size_t slot_ = 0;
    std::size_t entriesLeft_ = 0;     // of the open array
    bool inArray_ = false;
    std::size_t pendingNulls_ = 0;
};

}  // namespace engine::serial
