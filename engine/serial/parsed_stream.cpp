#include "engine/serial/parsed_stream.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/serial/internal/nrbf.h"
#include "engine/serial/internal/utf8.h"
#include "engine/serial/serial_error.h"

namespace engine::serial {

namespace {

using nrbf::BinaryType;
using nrbf::Primitive;
using nrbf::Record;
using Kind = MemberType::Kind;
using Ref = ParsedStream::Ref;
using RecordKind = ParsedStream::RecordKind;

std::string Describe(const MemberType& t) {
    switch (t.kind) {
        case Kind::Bool: return "bool";
        case Kind::Int32: return "int32";
        case Kind::Int64: return "int64";
        case Kind::Float: return "float";
        case Kind::Double: return "double";
        case Kind::DateTime: return "date-time";
        case Kind::String: return "string";
        case Kind::Object: return "\"" + t.className + "\"";
        case Kind::ObjectArray: return "array of \"" + t.className + "\"";
        case Kind::ObjectList: return "list of \"" + t.className + "\"";
    }
    return "?";
}

// What a reference must point to: a string, or an object, array or list of a class.
struct Expected {
    Kind kind = Kind::String;
    const ClassDef* cls = nullptr;  // the registered class; null for a string

    std::string Describe() const {
        switch (kind) {
            case Kind::String: return "string";
            case Kind::Object: return "\"" + cls->name + "\"";
            case Kind::ObjectArray: return "array of \"" + cls->name + "\"";
            default: return "list of \"" + cls->name + "\"";
        }
    }
};

// One member as a class record lays it out.
struct StreamMember {
    std::string name;
    BinaryType binaryType = BinaryType::Primitive;
    Primitive primitive = Primitive::Int32;  // Primitive members only
    MemberType type;                         // reference members: what the value must be
    Expected expected;                       // the same, by registered class
    const MemberDef* def = nullptr;          // the registered member it fills; null: read and dropped
    std::size_t slot = 0;                    // of `def` in its class
};

struct Layout {
    const ClassDef* def = nullptr;       // the class; for a list, its element class
    bool list = false;
    const ClassDef* objects = nullptr;   // what its objects are laid out by (a list: its three members)
    std::vector<StreamMember> members;
};

// Where a referenced value lands once its id is known.
enum class Target : std::uint8_t { Cell, Entry, Dropped };

struct Fixup {
    std::int32_t id;
    Expected expected;
    Target target;
    std::uint32_t index;  // of the cell or entry
    std::size_t offset;
};

}  // namespace

class StreamParser {
public:
    StreamParser(const RecordSet& records, std::span<const std::uint8_t> bytes, const ReadLimits& limits,
                 ParsedStream& out)
        : records_(records), bytes_(bytes), limits_(limits), out_(out) {}

    void Run(std::string_view rootClass) {
        records_.Check();
        if (bytes_.size() > limits_.maxBytes) Fail("the stream is larger than the limit of " + std::to_string(limits_.maxBytes) + " bytes");
        const auto size = static_cast<std::int64_t>(bytes_.size());
        elementBudget_ = std::min(limits_.maxTotalElements, 1024 + limits_.elementsPerByte * size);
        memberBudget_ = std::min(limits_.maxTotalMembers, 1024 + limits_.membersPerByte * size);
        stringBudget_ = std::min(limits_.maxTotalStringBytes, (64 << 10) + limits_.stringBytesPerByte * size);
        // A save holds about one record per 50 bytes, a member per 6 and an
        // object referred to ahead of its record per 60; the estimates only
        // size the tables.
        const auto estimate = [&](std::int64_t perRecord) {
            return static_cast<std::size_t>(std::min<std::int64_t>(limits_.maxObjects, size / perRecord));
        };
        out_.records_.reserve(1 + estimate(40));
        out_.records_.emplace_back();  // null
        out_.cells_.reserve(estimate(5));
        fixups_.reserve(estimate(48));
        // Ids are numbered from 1 up, one per lookup the writer made, each of
        // which costs five bytes of the stream or more: ids up to a bound
        // are found by index.
        denseLimit_ = std::min<std::size_t>(static_cast<std::size_t>(limits_.maxObjects), bytes_.size() / 5 + 64);

        if (Code() != Record::SerializedStreamHeader) Fail("the stream does not start with a serialization header");
        std::int32_t rootId = I32();
        I32();  // header id
        std::int32_t major = I32(), minor = I32();
        if (major != 1 || minor != 0) Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (rootId <= 0) Fail("invalid root id " + std::to_string(rootId));

        for (;;) {
            std::size_t at = pos_;
            Record r = Code();
            if (r == Record::MessageEnd) break;
            switch (r) {
                case Record::BinaryLibrary: Library(); break;
                case Record::BinaryObjectString: StringRecord(at); break;
                case Record::ClassWithId:
                case Record::ClassWithMembersAndTypes:
                case Record::SystemClassWithMembersAndTypes:
                case Record::BinaryArray: ObjectRecord(r, 0); break;
                default: FailAt(at, "unexpected record type " + std::to_string(static_cast<int>(r)) + " at the top level");
            }
        }
        if (pos_ != bytes_.size()) Fail(std::to_string(bytes_.size() - pos_) + " bytes follow the end of the message");

        for (const Fixup& f : fixups_) {
            Ref r = Find(f.id);
            if (r == ParsedStream::kNull)
                FailAt(f.offset, "reference to id " + std::to_string(f.id) + ", which the stream never defines");
            Assign(f.target, f.index, r, f.expected, f.offset);
        }
        for (Ref list : lists_) FinishList(list);
        CheckAcyclic();

        Ref root = Find(rootId);
        if (root == ParsedStream::kNull) Fail("the root id " + std::to_string(rootId) + " is never defined");
        const ParsedStream::Record& rec = out_.records_[root];
        if (rec.kind != RecordKind::Object || rec.cls->name != rootClass)
            Fail("the root is not a \"" + std::string(rootClass) + "\"");
        out_.root_ = root;
    }

private:
    // ---- errors and raw reads ----

    // Errors are kept off the paths that read well-formed streams.
    [[noreturn, gnu::cold, gnu::noinline]] void FailAt(std::size_t at, const std::string& what) const {
        throw SerialError("at byte " + std::to_string(at) + ": " + what);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(const std::string& what) const { FailAt(pos_, what); }
    [[noreturn, gnu::cold, gnu::noinline]] void EndsEarly(std::size_t n) const {
        Fail("the stream ends early (" + std::to_string(n) + " more bytes needed)");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void InvalidId(std::size_t at, const char* what, std::int32_t id) const {
        FailAt(at, std::string("invalid ") + what + " id " + std::to_string(id));
    }
    [[noreturn, gnu::cold, gnu::noinline]] void PointsElsewhere(std::size_t at, const Expected& expected) const {
        FailAt(at, "a reference where a " + expected.Describe() + " belongs points to something else");
    }

    std::size_t Remaining() const { return bytes_.size() - pos_; }

    void Need(std::size_t n) const {
        if (Remaining() < n) [[unlikely]] EndsEarly(n);
    }

    template <class T>
    T Raw() {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    std::uint8_t U8() { return Raw<std::uint8_t>(); }
    std::int32_t I32() { return Raw<std::int32_t>(); }
    Record Code() { return static_cast<Record>(U8()); }

    std::int32_t Count(const char* what, std::int32_t max) {
        std::size_t at = pos_;
        std::int32_t n = I32();
        if (n < 0 || n > max)
            FailAt(at, std::string(what) + " " + std::to_string(n) + " is outside 0.." + std::to_string(max));
        return n;
    }

    // A string's bytes as they stand in the stream, if well-formed, else repaired.
    std::string_view String() {
        std::size_t at = pos_;
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) FailAt(at, "a string length runs past five bytes");
            std::uint8_t b = U8();
            // The fifth byte holds only the top bits of a 31-bit length.
            if (shift == 28 && b > 0x07) FailAt(at, "a string length is out of range");
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > static_cast<std::uint32_t>(limits_.maxStringBytes)) FailAt(at, "a string of " + std::to_string(length) + " bytes exceeds the limit");
        Need(length);
        std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        if (utf8::IsWellFormed(text)) return text;
        return out_.repaired_.emplace_back(utf8::Sanitize(text));
    }

    std::int32_t Id(const char* what) {
        std::size_t at = pos_;
        std::int32_t id = I32();
        if (id <= 0) [[unlikely]] InvalidId(at, what, id);
        return id;
    }

    // ---- the id table ----

    Ref Find(std::int32_t id) const {
        const auto i = static_cast<std::size_t>(id);
        if (i < denseIds_.size()) return denseIds_[i];
        if (i < denseLimit_) return ParsedStream::kNull;  // not defined yet
        auto it = sparseIds_.find(id);
        return it == sparseIds_.end() ? ParsedStream::kNull : it->second;
    }

    // A new record under `id`.
    Ref Define(std::int32_t id, RecordKind kind, const ClassDef* cls, std::size_t at) {
        if (static_cast<std::int64_t>(defined_ + fixups_.size()) >= limits_.maxObjects) FailAt(at, "too many objects");
        const auto r = static_cast<Ref>(out_.records_.size());
        if (const auto i = static_cast<std::size_t>(id); i < denseLimit_) {
            if (i >= denseIds_.size()) denseIds_.resize(std::min(denseLimit_, std::max(i + 1, denseIds_.size() * 2 + 1024)));
            Ref& slot = denseIds_[i];
            if (slot != ParsedStream::kNull) FailAt(at, "id " + std::to_string(id) + " is defined twice");
            slot = r;
        } else if (!sparseIds_.try_emplace(id, r).second) {
            FailAt(at, "id " + std::to_string(id) + " is defined twice");
        }
        ++defined_;
        ParsedStream::Record& rec = out_.records_.emplace_back();
        rec.kind = kind;
        rec.cls = cls;
        return r;
    }

    bool Matches(Ref r, const Expected& e) const {
        const ParsedStream::Record& rec = out_.records_[r];
        switch (e.kind) {
            case Kind::String: return rec.kind == RecordKind::String;
            case Kind::Object: return rec.kind == RecordKind::Object && rec.cls == e.cls;
            case Kind::ObjectArray: return rec.kind == RecordKind::Array && rec.cls == e.cls;
            case Kind::ObjectList: return rec.kind == RecordKind::List && rec.cls == e.cls;
            default: return false;
        }
    }

    void Assign(Target target, std::uint32_t index, Ref r, const Expected& expected, std::size_t at) {
        if (!Matches(r, expected)) [[unlikely]] PointsElsewhere(at, expected);
        ParsedStream::Record& rec = out_.records_[r];
        // Each reference to a string is a copy of it to whoever builds from
        // the stream; bound them all together.
        if (rec.kind == RecordKind::String) {
            totalStringBytes_ += rec.count;
            if (totalStringBytes_ > stringBudget_) [[unlikely]] FailAt(at, "the strings referenced add up to more than the limit");
        }
        if (target == Target::Dropped) return;
        if (rec.references < 2) ++rec.references;
        if (target == Target::Cell) out_.cells_[index] = r;
        else out_.entries_[index] = r;
    }

    // ---- records ----

    void Library() {
        std::size_t at = pos_;
        std::int32_t id = Id("library");
        String();  // the name: any version of the library is accepted
        if (static_cast<std::int64_t>(libraries_.size() + defined_ + fixups_.size()) >= limits_.maxObjects)
            FailAt(at, "too many libraries");
        if (!libraries_.insert(id).second) FailAt(at, "library id " + std::to_string(id) + " is defined twice");
    }

    // A string record from its id on; `at` is where the record starts.
    Ref StringRecord(std::size_t at) {
        std::int32_t id = Id("string");
        std::string_view text = String();
        Ref r = Define(id, RecordKind::String, nullptr, at);
        out_.records_[r].first = static_cast<std::uint32_t>(out_.texts_.size());
        out_.records_[r].count = static_cast<std::uint32_t>(text.size());
        out_.texts_.push_back(text);
        return r;
    }

    void RequireLibrary(std::int32_t id, std::size_t at) const {
        if (!libraries_.contains(id)) FailAt(at, "library id " + std::to_string(id) + " was not declared before use");
    }

    // Parses a record that defines an object, array or list.
    Ref ObjectRecord(Record r, int depth) {
        if (depth > limits_.maxDepth) Fail("records are nested deeper than " + std::to_string(limits_.maxDepth));
        if (r == Record::BinaryArray) return ArrayRecord(depth);
        std::size_t at = pos_;
        std::int32_t id = Id("object");
        const Layout* layout = nullptr;
        if (r == Record::ClassWithId) {
            std::size_t metaAt = pos_;
            std::int32_t metadataId = I32();
            auto it = layouts_.find(metadataId);
            if (it == layouts_.end()) FailAt(metaAt, "class-with-id record refers to unknown class record " + std::to_string(metadataId));
            layout = &it->second;
        } else {
            layout = ClassLayout(r == Record::SystemClassWithMembersAndTypes, id, at);
        }

        // Every object costs its class's full member count, however few the
        // stream lists: that, not the record's few bytes, is what memory holds.
        const std::size_t slots = layout->objects->members.size();
        totalMembers_ += static_cast<std::int64_t>(std::max(slots, layout->members.size()));
        if (totalMembers_ > memberBudget_) FailAt(at, "the objects hold more members than the limit");

        Ref self = Define(id, layout->list ? RecordKind::List : RecordKind::Object, layout->def, at);
        const auto first = static_cast<std::uint32_t>(out_.cells_.size());
        out_.records_[self].first = first;
        out_.records_[self].count = static_cast<std::uint32_t>(slots);
        out_.cells_.resize(out_.cells_.size() + slots);  // zero: false, 0, an empty date-time, null
        if (layout->list) lists_.push_back(self);

        // A member the class no longer has is read and checked, but not kept:
        // a stream of unknown members must not cost more memory than its bytes.
        for (const StreamMember& m : layout->members) {
            const auto cell = static_cast<std::uint32_t>(first + m.slot);
            if (m.binaryType != BinaryType::Primitive) {
                ReferenceValue(m.expected, m.def ? Target::Cell : Target::Dropped, cell, depth);
            } else {
                std::uint64_t v = PrimitiveValue(m.primitive);
                if (!m.def) continue;
                if (m.def->type.kind == Kind::Int64 || m.def->type.kind == Kind::Double || m.def->type.kind == Kind::DateTime) {
                    if (v != 0) {
                        out_.cells_[cell] = static_cast<std::uint32_t>(out_.wide_.size());
                        out_.wide_.push_back(v);
                    }
                } else {
                    out_.cells_[cell] = static_cast<std::uint32_t>(v);
                }
            }
        }
        return self;
    }

    // Reads member names and types of a class record, checks them against the
    // registered class and keeps the layout for later class-with-id records.
    const Layout* ClassLayout(bool system, std::int32_t id, std::size_t at) {
        std::size_t nameAt = pos_;
        std::string name(String());
        Layout layout;
        if (system) {
            layout.def = ListElement(name);
            layout.list = true;
            if (!layout.def) FailAt(nameAt, "system type \"" + name + "\" is not accepted");
        } else {
            layout.def = records_.FindClass(name);
            if (!layout.def) FailAt(nameAt, "class \"" + name + "\" is not accepted");
        }
        std::int32_t count = Count("member count", limits_.maxMembers);
        if (static_cast<std::size_t>(count) * 2 > Remaining()) Fail("the member list runs past the end of the stream");
        // No class of ours, and no list, is ever written without members: such
        // a record is damage, not an older version.
        if (count == 0) FailAt(nameAt, "class \"" + name + "\" is recorded without members");
        layout.members.resize(count);
        layout.objects = layout.list ? &ListMembers(layout.def) : layout.def;
        const std::vector<MemberDef>& defs = layout.objects->members;
        std::set<std::string_view> names;
        for (StreamMember& m : layout.members) {
            std::size_t mAt = pos_;
            m.name = String();
            if (!names.insert(m.name).second) FailAt(mAt, "member \"" + m.name + "\" is listed twice");
            for (std::size_t slot = 0; slot < defs.size(); ++slot)
                if (defs[slot].name == m.name) {
                    m.def = &defs[slot];
                    m.slot = slot;
                }
            if (!m.def && !(!layout.list && records_.IsRetired(layout.def->name, m.name)))
                FailAt(mAt, "\"" + name + "\" has no member \"" + m.name + "\"");
        }
        for (StreamMember& m : layout.members) {
            std::uint8_t t = U8();
            if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown member type code " + std::to_string(t));
            m.binaryType = static_cast<BinaryType>(t);
        }
        for (StreamMember& m : layout.members) MemberTypeInfo(m, name);
        if (!system) RequireLibrary(I32(), pos_ - 4);
        // A layout in use by an enclosing record must never be replaced.
        auto [it, isNew] = layouts_.try_emplace(id, std::move(layout));
        if (!isNew) FailAt(at, "id " + std::to_string(id) + " is defined twice");
        return &it->second;
    }

    void MemberTypeInfo(StreamMember& m, const std::string& className) {
        std::size_t at = pos_;
        std::string what = "member \"" + m.name + "\" of \"" + className + "\"";
        switch (m.binaryType) {
            case BinaryType::Primitive: {
                m.primitive = static_cast<Primitive>(U8());
                MemberType t;
                switch (m.primitive) {
                    case Primitive::Boolean: t = MemberType::Bool(); break;
                    case Primitive::Int32: t = MemberType::Int32(); break;
                    case Primitive::Int64: t = MemberType::Int64(); break;
                    case Primitive::Single: t = MemberType::Float(); break;
                    case Primitive::Double: t = MemberType::Double(); break;
                    case Primitive::DateTime: t = MemberType::DateTime(); break;
                    case Primitive::Byte: case Primitive::SByte: case Primitive::Int16: case Primitive::UInt16:
                    case Primitive::UInt32: case Primitive::UInt64: case Primitive::TimeSpan:
                        if (m.def) FailAt(at, what + " is recorded as a primitive the class does not use");
                        return;
                    default: FailAt(at, what + " has unsupported primitive type " + std::to_string(static_cast<int>(m.primitive)));
                }
                if (m.def && m.def->type != t) FailAt(at, what + " is recorded as " + Describe(t) + ", expected " + Describe(m.def->type));
                return;
            }
            case BinaryType::String:
                m.type = MemberType::String();
                m.expected = {Kind::String, nullptr};
                break;
            case BinaryType::Class: {
                std::string cls(String());
                RequireLibrary(I32(), pos_ - 4);
                bool isArray = cls.size() > 2 && cls.ends_with("[]");
                std::string element = isArray ? cls.substr(0, cls.size() - 2) : cls;
                const ClassDef* def = records_.FindClass(element);
                if (!def) FailAt(at, what + " refers to class \"" + cls + "\", which is not accepted");
                m.type = isArray ? MemberType::ArrayOf(element) : MemberType::Object(element);
                m.expected = {isArray ? Kind::ObjectArray : Kind::Object, def};
                break;
            }
            case BinaryType::SystemClass: {
                std::string type(String());
                const ClassDef* element = ListElement(type);
                if (!element) FailAt(at, what + " refers to system type \"" + type + "\", which is not accepted");
                m.type = MemberType::ListOf(element->name);
                m.expected = {Kind::ObjectList, element};
                break;
            }
            default: FailAt(at, what + " has a member type that is not accepted");
        }
        if (m.def && m.def->type != m.type)
            FailAt(at, what + " is recorded as " + Describe(m.type) + ", expected " + Describe(m.def->type));
    }

    // A primitive's bits as a cell holds them.
    std::uint64_t PrimitiveValue(Primitive p) {
        switch (p) {
            case Primitive::Boolean: return U8() != 0 ? 1 : 0;
            case Primitive::Int32: return static_cast<std::uint32_t>(I32());
            case Primitive::Int64: return Raw<std::uint64_t>();
            case Primitive::Single: return Raw<std::uint32_t>();
            case Primitive::Double: return Raw<std::uint64_t>();
            case Primitive::DateTime: {
                std::size_t at = pos_;
                auto raw = Raw<std::uint64_t>();
                auto ticks = static_cast<std::int64_t>(raw & 0x3FFF'FFFF'FFFF'FFFFull);
                if (ticks > DateTime::kMaxTicks) FailAt(at, "a date-time is out of range");
                const std::uint64_t kind = std::min<std::uint64_t>(raw >> 62, 2);  // 3 reads as local, as 2 does
                return static_cast<std::uint64_t>(ticks) | kind << 62;
            }
            // Dropped members of other primitive types: skipped by size.
            case Primitive::Byte: case Primitive::SByte: U8(); return 0;
            case Primitive::Int16: case Primitive::UInt16: Raw<std::uint16_t>(); return 0;
            case Primitive::UInt32: Raw<std::uint32_t>(); return 0;
            default: Raw<std::uint64_t>(); return 0;
        }
    }

    // A member or array entry that refers to an object: null, a reference
    // (resolved now or once the stream has been read), a string, or a record
    // nested in place.
    void ReferenceValue(const Expected& expected, Target target, std::uint32_t index, int depth) {
        for (;;) {
            std::size_t at = pos_;
            Record r = Code();
            switch (r) {
                case Record::ObjectNull: return;
                case Record::BinaryLibrary: Library(); continue;
                case Record::MemberReference: {
                    std::int32_t id = Id("referenced");
                    if (Ref found = Find(id); found != ParsedStream::kNull) {
                        Assign(target, index, found, expected, at);
                    } else {
                        if (static_cast<std::int64_t>(defined_ + fixups_.size()) >= limits_.maxObjects)
                            FailAt(at, "too many references");
                        fixups_.push_back(Fixup{id, expected, target, index, at});
                    }
                    return;
                }
                case Record::BinaryObjectString: return Assign(target, index, StringRecord(at), expected, at);
                case Record::ClassWithId:
                case Record::ClassWithMembersAndTypes:
                case Record::SystemClassWithMembersAndTypes:
                case Record::BinaryArray: {
                    Ref nested = ObjectRecord(r, depth + 1);
                    return Assign(target, index, nested, expected, at);
                }
                default:
                    FailAt(at, "unexpected record type " + std::to_string(static_cast<int>(r)) + " where a " +
                                   expected.Describe() + " belongs");
            }
        }
    }

    Ref ArrayRecord(int depth) {
        std::size_t at = pos_;
        std::int32_t id = Id("array");
        std::size_t shapeAt = pos_;
        auto shape = static_cast<nrbf::ArrayShape>(U8());
        std::int32_t rank = I32();
        if (shape != nrbf::ArrayShape::Single || rank != 1) FailAt(shapeAt, "only single-dimension arrays are accepted");
        std::int32_t length = Count("array length", limits_.maxArrayLength);
        totalElements_ += length;
        if (totalElements_ > elementBudget_) FailAt(shapeAt, "the arrays hold more entries than the stream can carry");
        std::size_t typeAt = pos_;
        if (static_cast<BinaryType>(U8()) != BinaryType::Class) FailAt(typeAt, "only arrays of record classes are accepted");
        std::string_view element = String();
        RequireLibrary(I32(), pos_ - 4);
        const ClassDef* def = records_.FindClass(element);
        if (!def) FailAt(typeAt, "array of class \"" + std::string(element) + "\", which is not accepted");

        // The entries' places are set aside at once, null until read: the
        // length is within the budget of entries, which is bounded per byte.
        Ref array = Define(id, RecordKind::Array, def, at);
        const auto first = static_cast<std::uint32_t>(out_.entries_.size());
        out_.records_[array].first = first;
        out_.records_[array].count = static_cast<std::uint32_t>(length);
        out_.entries_.resize(out_.entries_.size() + static_cast<std::size_t>(length));
        const Expected entry{Kind::Object, def};
        for (std::int64_t i = 0; i < length;) {
            std::size_t entryAt = pos_;
            Record r = static_cast<Record>(Raw<std::uint8_t>());
            std::int64_t nulls = 0;
            if (r == Record::ObjectNullMultiple256) nulls = U8();
            else if (r == Record::ObjectNullMultiple) nulls = I32();
            else {
                --pos_;
                ReferenceValue(entry, Target::Entry, static_cast<std::uint32_t>(first + i), depth);
                ++i;
                continue;
            }
            if (nulls < 1 || nulls > length - i) FailAt(entryAt, "a run of " + std::to_string(nulls) + " nulls does not fit the array");
            i += nulls;
        }
        return array;
    }

    // ---- lists ----

    // The registered element class of the platform's generic list named
    // `type`, or null. The list is recognised by its element class alone: the
    // library part of the name changes with every rename or version of the
    // writing program, and a save must not be lost to that.
    const ClassDef* ListElement(std::string_view type) const {
        constexpr std::string_view kPrefix = "System.Collections.Generic.List`1[[";
        if (!type.starts_with(kPrefix) || !type.ends_with("]]")) return nullptr;
        std::string_view inner = type.substr(kPrefix.size(), type.size() - kPrefix.size() - 2);
        std::string_view element = inner.substr(0, inner.find(','));
        while (!element.empty() && element.back() == ' ') element.remove_suffix(1);
        if (element.find_first_of("[]") != std::string_view::npos) return nullptr;
        return records_.FindClass(element);
    }

    // The list's own three members, as a class of their own.
    const ClassDef& ListMembers(const ClassDef* element) {
        auto it = listMembers_.find(element);
        if (it == listMembers_.end())
            it = listMembers_.emplace(element, ClassDef{"List`1[[" + element->name + "]]",
                                                        {{"_items", MemberType::ArrayOf(element->name)},
                                                         {"_size", MemberType::Int32()},
                                                         {"_version", MemberType::Int32()}}}).first;
        return it->second;
    }

    void FinishList(Ref list) {
        const ParsedStream::Record& rec = out_.records_[list];
        Ref store = static_cast<Ref>(out_.cells_[rec.first]);
        auto size = static_cast<std::int32_t>(out_.cells_[rec.first + 1]);
        std::int32_t capacity = store ? static_cast<std::int32_t>(out_.records_[store].count) : 0;
        if (size < 0 || size > capacity)
            throw SerialError("a list of \"" + rec.cls->name + "\" claims " + std::to_string(size) +
                              " entries in a store of " + std::to_string(capacity));
        // Lists may share one store; each holds its entries, so they count again.
        totalElements_ += size;
        if (totalElements_ > elementBudget_) throw SerialError("the lists hold more entries than the stream can carry");
    }

    // ---- graph shape ----

    // The next child node of record `r` from position `at` on (advancing
    // it), or kNull. Objects lead to what their object, array and list
    // members refer to; arrays to their entries; a list to its entries
    // directly, as the list that holds them.
    Ref NextChild(Ref r, std::size_t& at) const {
        const ParsedStream::Record& rec = out_.records_[r];
        switch (rec.kind) {
            case RecordKind::Object: {
                const std::vector<MemberDef>& members = rec.cls->members;
                while (at < members.size()) {
                    const std::size_t slot = at++;
                    const Kind k = members[slot].type.kind;
                    if (k != Kind::Object && k != Kind::ObjectArray && k != Kind::ObjectList) continue;
                    if (Ref child = static_cast<Ref>(out_.cells_[rec.first + slot])) return child;
                }
                return ParsedStream::kNull;
            }
            case RecordKind::Array: {
                while (at < rec.count)
                    if (Ref child = out_.entries_[rec.first + at++]) return child;
                return ParsedStream::kNull;
            }
            case RecordKind::List: {
                Ref store = static_cast<Ref>(out_.cells_[rec.first]);
                auto size = static_cast<std::size_t>(out_.cells_[rec.first + 1]);
                while (store && at < size)
                    if (Ref child = out_.entries_[out_.records_[store].first + at++]) return child;
                return ParsedStream::kNull;
            }
            default: return ParsedStream::kNull;
        }
    }

    // An object of a class without members that refer to objects, arrays or lists.
    bool IsLeaf(Ref r) const {
        const ParsedStream::Record& rec = out_.records_[r];
        if (rec.kind != RecordKind::Object) return false;
        for (const auto& [cls, leaf] : leafClasses_)
            if (cls == rec.cls) return leaf;
        bool leaf = true;
        for (const MemberDef& m : rec.cls->members)
            if (m.type.kind == Kind::Object || m.type.kind == Kind::ObjectArray || m.type.kind == Kind::ObjectList) leaf = false;
        leafClasses_.emplace_back(rec.cls, leaf);
        return leaf;
    }

    // Refuses cycles (which would leak and make game code loop) and paths
    // through the graph longer than the depth limit, walking with an explicit
    // stack. A node's height is the longest path below it, whichever node the
    // walk reached it from.
    void CheckAcyclic() const {
        enum Mark : std::uint8_t { Unseen, Open, Done };
        const std::size_t n = out_.records_.size();
        std::vector<std::uint8_t> marks(n, Unseen);
        std::vector<int> heights(n, 0);
        struct Frame {
            Ref node;
            std::size_t next = 0;
            int height = 1;
        };
        std::vector<Frame> stack;
        const auto tooDeep = [&] {
            throw SerialError("the object graph is nested deeper than " + std::to_string(limits_.maxDepth));
        };
        for (Ref start = 1; start < n; ++start) {
            if (out_.records_[start].kind == RecordKind::String || marks[start] != Unseen) continue;
            stack.push_back(Frame{start});
            marks[start] = Open;
            while (!stack.empty()) {
                Frame& top = stack.back();
                const Ref child = NextChild(top.node, top.next);
                if (child == ParsedStream::kNull) {
                    marks[top.node] = Done;
                    heights[top.node] = top.height;
                    int h = top.height;
                    stack.pop_back();
                    if (!stack.empty()) {
                        stack.back().height = std::max(stack.back().height, h + 1);
                        if (stack.back().height > limits_.maxDepth) tooDeep();
                    }
                    continue;
                }
                if (marks[child] == Unseen && IsLeaf(child)) {
                    // Done at once: nothing below it.
                    marks[child] = Done;
                    heights[child] = 1;
                    top.height = std::max(top.height, 2);
                    if (top.height > limits_.maxDepth) tooDeep();
                } else if (marks[child] == Unseen) {
                    if (static_cast<int>(stack.size()) >= limits_.maxDepth) tooDeep();
                    marks[child] = Open;
                    stack.push_back(Frame{child});
                } else if (marks[child] == Open) {
                    throw SerialError("the object graph refers back to itself");
                } else {
                    top.height = std::max(top.height, heights[child] + 1);
                    if (top.height > limits_.maxDepth) tooDeep();
                }
            }
        }
    }

    const RecordSet& records_;
    std::span<const std::uint8_t> bytes_;
    const ReadLimits& limits_;
    ParsedStream& out_;
    std::size_t pos_ = 0;
    std::int64_t totalElements_ = 0;
    std::int64_t totalStringBytes_ = 0;
    std::int64_t totalMembers_ = 0;
    std::int64_t elementBudget_ = 0;
    std::int64_t memberBudget_ = 0;
    std::int64_t stringBudget_ = 0;
    std::size_t defined_ = 0;                        // records defined, strings included
    std::vector<Ref> denseIds_;                      // by id, for ids below denseLimit_, grown as they come
    std::size_t denseLimit_ = 0;
    std::unordered_map<std::int32_t, Ref> sparseIds_;  // the others
    std::unordered_map<std::int32_t, Layout> layouts_;
    std::set<std::int32_t> libraries_;
    std::unordered_map<const ClassDef*, ClassDef> listMembers_;
    std::vector<Fixup> fixups_;
    std::vector<Ref> lists_;
    mutable std::vector<std::pair<const ClassDef*, bool>> leafClasses_;
};

ParsedStream ParsedStream::Read(const RecordSet& records, std::span<const std::uint8_t> bytes, std::string_view rootClass,
                                const ReadLimits& limits) {
    ParsedStream stream;
    StreamParser(records, bytes, limits, stream).Run(rootClass);
    return stream;
}

DateTime ParsedStream::Date(Ref object, std::size_t slot) const {
    std::uint64_t bits = Wide(object, slot);
    return DateTime{static_cast<std::int64_t>(bits & 0x3FFF'FFFF'FFFF'FFFFull), static_cast<DateTimeKind>(bits >> 62)};
}

std::span<const ParsedStream::Ref> ParsedStream::Entries(Ref r) const {
    const Record& rec = records_[r];
    if (rec.kind == RecordKind::List) {
        Ref store = static_cast<Ref>(cells_[rec.first]);
        if (!store) return {};
        return {entries_.data() + records_[store].first, static_cast<std::size_t>(cells_[rec.first + 1])};
    }
    return {entries_.data() + rec.first, rec.count};
}

std::int32_t ParsedStream::ListCapacity(Ref list) const {
    Ref store = static_cast<Ref>(cells_[records_[list].first]);
    return store ? static_cast<std::int32_t>(records_[store].count) : 0;
}

}  // namespace engine::serial
