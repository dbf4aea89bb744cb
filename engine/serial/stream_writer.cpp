/*
 * Writes objects, lists and arrays as binary records into one growing buffer, checking on the way
 * that the calls arrive in a legal order. A class or list record opens a set of members, and each
 * value call then passes through Next, which checks the declared kind and moves slot_ on before
 * any byte of the value goes out. Objects, strings and the library record draw their ids from the
 * one counter nextId_, while previous_ decides whether a repeated lookup costs a number. Header
 * comes first and Finish last, with no member or array entry still owed.
 */
#include "engine/serial/stream_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/serial/serial_error.h"

namespace engine::serial {

namespace {

using nrbf::BinaryType;
using nrbf::Primitive;
using nrbf::Record;
using Kind = MemberType::Kind;

// WriteMemberTypes handles the reference kinds itself, so the default here is reached for DateTime
// alone. A new primitive kind needs its own case, or it would be labelled DateTime in the file.
Primitive PrimitiveOf(Kind kind) {
    switch (kind) {
        case Kind::Bool: return Primitive::Boolean;
        case Kind::Int32: return Primitive::Int32;
        case Kind::Int64: return Primitive::Int64;
        case Kind::Float: return Primitive::Single;
        case Kind::Double: return Primitive::Double;
        default: return Primitive::DateTime;
    }
}

[[noreturn]] void Misuse(const std::string& what) { throw std::logic_error("StreamWriter: " + what); }

// A value that the member in turn cannot hold, or no member left to hold it.
[[noreturn, gnu::cold, gnu::noinline]] void WrongValue(const ClassDef* open, std::size_t slot, const char* what) {
    // The null test has to come first, since open is null before the first object and from
    // BeginArray until the next object. Next leaves slot_ unmoved on a mismatch, so the member
    // named below is the one whose turn it was.
    if (!open || slot >= open->members.size()) Misuse(std::string("a ") + what + " outside an object's members");
    Misuse("member \"" + open->members[slot].name + "\" of \"" + open->name + "\" cannot hold a " + what);
}

}  // namespace

namespace {

// A hash of short texts, eight bytes at a time.
std::uint64_t HashText(std::string_view s) {
    // The length goes into the seed because the tail is padded with zeros: "a" and "a" followed by
    // a zero byte load the same tail word and differ only here.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    // Find keeps the low 32 bits and picks a slot from the lowest of them, so this last step folds
    // the high half down into them.
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Equal texts, compared word by word: most are a few letters long.
bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    // Two words that may overlap cover the whole text: for 11 bytes they are bytes 0 to 7 and 3 to
    // 10. Below 8 bytes a word would read past the end, so those go to memcmp.
    if (n >= 8 && n <= 16) return word(a.data()) == word(b.data()) && word(a.data() + n - 8) == word(b.data() + n - 8);
    return std::memcmp(a.data(), b.data(), n) == 0;
}

}  // namespace

std::pair<std::uint32_t, bool> StreamWriter::StringIds::Find(std::string_view s) {
    // Keeps the table at most half full, so the probe below always meets an empty slot and ends.
    // With 128 texts in 256 slots, 129 * 2 = 258 and the table grows to 512. The first call also
    // passes here, before the mask is taken from an empty table.
    if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
    const auto hash = static_cast<std::uint32_t>(HashText(s));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.number == 0) {
            slot = {hash, static_cast<std::uint32_t>(texts_.size() + 1)};
            texts_.push_back(s);
            // Holds the place of the id until String draws one; texts_ and ids_ grow together so
            // that one number indexes both.
            ids_.push_back(0);
            return {slot.number - 1, true};
        }
        // The stored hash spares most text comparisons, but two texts can share its 32 bits, so
        // SameText has the last word.
        if (slot.hash == hash && SameText(texts_[slot.number - 1], s)) return {slot.number - 1, false};
    }
}

void StreamWriter::StringIds::Grow() {
    std::vector<Slot> old = std::move(slots_);
    // Starting at 256 and doubling keeps the size a power of two, which the masks here and in Find
    // depend on.
    slots_.assign(std::max<std::size_t>(256, old.size() * 2), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.number == 0) continue;
        // The entries are known to differ, so each goes to the first free slot from its stored
        // hash without its text being read. The numbers stay as they were.
        std::size_t i = s.hash & mask;
        while (slots_[i].number != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// As in the platform's serializer, every lookup draws a number; only the
// same thing looked up twice in a row draws none. Files of shared objects
// and repeated strings then carry the same ids as its files.
StreamWriter::Drawn StreamWriter::IdOf(const void* identity) {
    // With nextId_ at 1, looking up A, A, B, A gives 1 (new), 1, 2 (new), 1. The second A draws
    // nothing, the last one uses up 3, and the next new object gets 4.
    const Looked looked{Looked::What::Object, identity, 0};
    auto found = objectIds_.find(identity);
    if (found != objectIds_.end() && looked == previous_) return {found->second, false};
    previous_ = looked;
    std::int32_t drawn = nextId_++;
    if (found != objectIds_.end()) return {found->second, false};
    objectIds_.emplace(identity, drawn);
    return {drawn, true};
}

std::int32_t StreamWriter::NewId() {
    previous_ = {};  // what it is can never be looked up again
    return nextId_++;
}

void StreamWriter::Header(std::int32_t rootId) {
    // Only bytes written are checked, so the root's id can be drawn with IdOf or NewId beforehand.
    if (out_.Size() != 0) Misuse("the header goes first");
    out_.Code(Record::SerializedStreamHeader);
    out_.I32(rootId);
    out_.I32(-1);  // header id
    out_.I32(1);   // major version
    out_.I32(0);   // minor version
}

// The library record goes out just before the first record that names it.
std::int32_t StreamWriter::LibraryId() {
    // nextId_ starts at 1, so 0 can't be a real id and stands for a library not written yet.
    if (libraryId_ == 0) {
        libraryId_ = nextId_++;
        // Counts as a lookup of its own: an object looked up just before and just after this
        // record draws a number the second time.
        previous_ = {Looked::What::Library};
        out_.Code(Record::BinaryLibrary);
        out_.I32(libraryId_);
        out_.String(records_.LibraryName());
    }
    return libraryId_;
}

// The format wants the type tags of all members first, then their details in the same order. For
// an Int32, a String and a list, that is three tags, then a primitive code, nothing for the
// String, and the list's type name.
void StreamWriter::WriteMemberTypes(const std::vector<MemberDef>& members) {
    for (const MemberDef& m : members) {
        BinaryType t = BinaryType::Primitive;
        switch (m.type.kind) {
            case Kind::String: t = BinaryType::String; break;
            case Kind::Object:
            case Kind::ObjectArray: t = BinaryType::Class; break;
            case Kind::ObjectList: t = BinaryType::SystemClass; break;
            default: break;
        }
        out_.U8(static_cast<std::uint8_t>(t));
    }
    for (const MemberDef& m : members) {
        switch (m.type.kind) {
            case Kind::String: break;
            case Kind::Object:
                out_.String(m.type.className);
                // Read directly, which holds because ClassRecord calls LibraryId before it comes
                // here.
                out_.I32(libraryId_);
                break;
            case Kind::ObjectArray:
                out_.String(m.type.className + "[]");
                out_.I32(libraryId_);
                break;
            case Kind::ObjectList: out_.String(records_.ListTypeName(m.type.className)); break;
            default: out_.U8(static_cast<std::uint8_t>(PrimitiveOf(m.type.kind)));
        }
    }
}

// A class-with-id record when the class was written before, else the full
// class record with member names and types.
void StreamWriter::ClassRecord(std::int32_t id, const ClassDef& def, bool system) {
    if (open_ && slot_ != open_->members.size()) Misuse("\"" + open_->name + "\" is missing members");
    if (inArray_) Misuse("an array is still open");
    open_ = &def;
    slot_ = 0;
    // Classes are matched by address, so a copy of a ClassDef would count as another class and get
    // a full record of its own.
    for (const auto& [cls, first] : classIds_)
        if (cls == &def) {
            out_.Code(Record::ClassWithId);
            out_.I32(id);
            out_.I32(first);
            return;
        }
    classIds_.emplace_back(&def, id);
    // Has to run before the record's first byte, since it may write a whole library record, which
    // would otherwise land inside this one. Lists need it too: their _items member names the
    // library.
    std::int32_t library = LibraryId();
    out_.Code(system ? Record::SystemClassWithMembersAndTypes : Record::ClassWithMembersAndTypes);
    out_.I32(id);
    out_.String(def.name);
    out_.I32(static_cast<std::int32_t>(def.members.size()));
    for (const MemberDef& m : def.members) out_.String(m.name);
    WriteMemberTypes(def.members);
    if (!system) out_.I32(library);
}

void StreamWriter::BeginObject(std::int32_t id, const ClassDef& def) { ClassRecord(id, def, false); }

void StreamWriter::BeginList(std::int32_t id, const ClassDef& element) {
    auto it = std::find_if(lists_.begin(), lists_.end(), [&](const auto& l) { return l.first == &element; });
    if (it == lists_.end()) {
        // A deque, because open_ and classIds_ keep pointers to these definitions, and appending
        // to a deque leaves its elements where they are.
        lists_.emplace_back(&element, ClassDef{records_.ListTypeName(element.name),
                                               {{"_items", MemberType::ArrayOf(element.name)},
                                                {"_size", MemberType::Int32()},
                                                {"_version", MemberType::Int32()}}});
        it = std::prev(lists_.end());
    }
    ClassRecord(id, it->second, true);
}

template <class Fits>
inline const MemberDef& StreamWriter::Next(Fits fits, const char* what) {
    if (open_ && slot_ < open_->members.size() && fits(open_->members[slot_].type.kind)) [[likely]]
        return open_->members[slot_++];
    WrongValue(open_, slot_, what);
}

void StreamWriter::Bool(bool v) {
    Next([](Kind k) { return k == Kind::Bool; }, "bool");
    out_.U8(v ? 1 : 0);
}
void StreamWriter::Int32(std::int32_t v) {
    Next([](Kind k) { return k == Kind::Int32; }, "int32");
    out_.Raw(v);
}
void StreamWriter::Int64(std::int64_t v) {
    Next([](Kind k) { return k == Kind::Int64; }, "int64");
    out_.Raw(v);
}
void StreamWriter::Float(float v) {
    Next([](Kind k) { return k == Kind::Float; }, "float");
    out_.Raw(v);
}
void StreamWriter::Double(double v) {
    Next([](Kind k) { return k == Kind::Double; }, "double");
    out_.Raw(v);
}

void StreamWriter::Date(DateTime v) {
    // The member is kept for the error text, as slot_ has already moved past it.
    const MemberDef& m = Next([](Kind k) { return k == Kind::DateTime; }, "date-time");
    if (v.ticks < 0 || v.ticks > DateTime::kMaxTicks)
        throw SerialError("Serialize: member \"" + m.name + "\" of \"" + open_->name + "\" is out of the date-time range");
    // The kind sits in the top two bits above the ticks, so kind 1 adds 0x4000000000000000. A
    // negative tick count would spill into those bits, which the check above prevents.
    out_.Raw(static_cast<std::uint64_t>(v.ticks) | (static_cast<std::uint64_t>(v.kind) << 62));
}

void StreamWriter::String(std::string_view s) {
    Next([](Kind k) { return k == Kind::String; }, "string");
    // With nextId_ at 5, "ab", "ab", "cd", "ab" come out as a string with id 5, a reference to 5,
    // a string with id 6 and a reference to 5. The last one draws 7 and leaves it unused.
    const auto [number, isNew] = strings_.Find(s);
    const Looked looked{Looked::What::String, nullptr, number};
    // Taken after Find, which may move the ids when it adds a text.
    std::int32_t& id = strings_.IdOf(number);
    if (!isNew && looked == previous_) {
        out_.Code(Record::MemberReference);
        out_.I32(id);
        return;
    }
    previous_ = looked;
    const std::int32_t drawn = nextId_++;
    if (!isNew) {
        out_.Code(Record::MemberReference);
        out_.I32(id);
        return;
    }
    id = drawn;
    out_.Code(Record::BinaryObjectString);
    out_.I32(id);
    out_.String(s);
}

void StreamWriter::Null() {
    // Leans on the order of Kind: the reference kinds must stay at String and after it, the
    // primitives before it.
    Next([](Kind k) { return k >= Kind::String; }, "null");  // any reference
    out_.Code(Record::ObjectNull);
}

void StreamWriter::Reference(std::int32_t id) {
    // String members are refused here, because String writes their references itself.
    Next([](Kind k) { return k == Kind::Object || k == Kind::ObjectArray || k == Kind::ObjectList; }, "reference");
    out_.Code(Record::MemberReference);
    out_.I32(id);
}

void StreamWriter::BeginArray(std::int32_t id, const ClassDef& element, std::size_t length) {
    if (open_ && slot_ != open_->members.size()) Misuse("\"" + open_->name + "\" is missing members");
    if (inArray_) Misuse("an array is still open");
    // With no open class, Next refuses member values until another object or list begins.
    open_ = nullptr;
    inArray_ = true;
    entriesLeft_ = length;
    std::int32_t library = LibraryId();
    out_.Code(Record::BinaryArray);
    out_.I32(id);
    out_.U8(static_cast<std::uint8_t>(nrbf::ArrayShape::Single));
    out_.I32(1);  // rank
    out_.I32(static_cast<std::int32_t>(length));
    out_.U8(static_cast<std::uint8_t>(BinaryType::Class));
    out_.String(element.name);
    out_.I32(library);
}

void StreamWriter::NullEntries(std::size_t count) {
    // Checked before the subtraction, since entriesLeft_ is unsigned and would wrap round.
    if (!inArray_ || count > entriesLeft_) Misuse("more entries than the array holds");
    entriesLeft_ -= count;
    // Nothing is written yet, so that runs merge across calls: two nulls and then one more become
    // a single record of three.
    pendingNulls_ += count;
}

void StreamWriter::EntryReference(std::int32_t id) {
    if (!inArray_ || entriesLeft_ == 0) Misuse("more entries than the array holds");
    --entriesLeft_;
    // The waiting nulls stand before this entry in the array, so they have to go out first.
    FlushNulls();
    out_.Code(Record::MemberReference);
    out_.I32(id);
}

// Picks the shortest form for the run: one null has a bare record, 2 to 255 carry a one-byte
// count, and 256 or more a four-byte count.
void StreamWriter::FlushNulls() {
    if (pendingNulls_ == 1) {
        out_.Code(Record::ObjectNull);
    } else if (pendingNulls_ > 1 && pendingNulls_ < 256) {
        out_.Code(Record::ObjectNullMultiple256);
        out_.U8(static_cast<std::uint8_t>(pendingNulls_));
    } else if (pendingNulls_ >= 256) {
        out_.Code(Record::ObjectNullMultiple);
        out_.I32(static_cast<std::int32_t>(pendingNulls_));
    }
    pendingNulls_ = 0;
}

void StreamWriter::EndArray() {
    if (!inArray_ || entriesLeft_ != 0) Misuse("an array ends before its last entry");
    // Nulls at the end of the array have no later entry to push them out.
    FlushNulls();
    inArray_ = false;
}

std::vector<std::uint8_t> StreamWriter::Finish() {
    // Elsewhere the next object or array would catch an unfinished one; the last one is caught
    // here.
    if (open_ && slot_ != open_->members.size()) Misuse("\"" + open_->name + "\" is missing members");
    if (inArray_) Misuse("an array is still open");
    out_.Code(Record::MessageEnd);
    return std::move(out_.Bytes());
}

}  // namespace engine::serial
