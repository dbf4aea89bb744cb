#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/serial/internal/nrbf.h"
#include "engine/serial/internal/utf8.h"
#include "engine/serial/serializer.h"

namespace engine::serial {

namespace {

using nrbf::BinaryType;
using nrbf::Primitive;
using nrbf::Record;
using Kind = MemberType::Kind;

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

// One member as a class record lays it out.
struct StreamMember {
    std::string name;
    BinaryType binaryType = BinaryType::Primitive;
    Primitive primitive = Primitive::Int32;  // Primitive members only
    MemberType type;                         // reference members: what the value must be
    const MemberDef* def = nullptr;          // the registered member it fills; null: read and dropped
    std::size_t slot = 0;                    // of `def` in its class
};

struct Layout {
    const ClassDef* def = nullptr;
    std::string listElement;                 // non-empty for the generic list
    std::shared_ptr<const ClassDef> objects; // what its objects are laid out by (a list: its three members)
    std::vector<StreamMember> members;
};

// An array entry by position: entries are appended as they arrive, so a
// pointer into the array would not stay valid.
struct ArrayEntry {
    ObjectArray* array;
    std::size_t index;
};

// Where a referenced value lands once its id is known; a null Value* drops it.
using Slot = std::variant<Value*, ArrayEntry>;

struct Fixup {
    std::int32_t id;
    const MemberType* expected;  // in a layout or the table of entry types, both kept to the end
    Slot slot;
    std::size_t offset;
};

// A list record is read as a plain object of its three members and becomes
// the list once every reference is resolved.
struct PendingList {
    ListPtr list;
    ObjectPtr members;
};

class GraphReader {
public:
    GraphReader(const RecordSet& records, std::span<const std::uint8_t> bytes, const ReadLimits& limits)
        : records_(records), bytes_(bytes), limits_(limits) {}

    // A failed read may leave objects referring to each other; clearing every
    // one breaks any cycle so nothing leaks, without deep recursion.
    ~GraphReader() {
        if (committed_) return;
        for (auto& [id, value] : table_) Clear(value);
        for (PendingList& p : lists_) Clear(Value(p.members));
    }

    ObjectPtr Run(std::string_view rootClass) {
        records_.Check();
        if (bytes_.size() > limits_.maxBytes) Fail("the stream is larger than the limit of " + std::to_string(limits_.maxBytes) + " bytes");
        const auto size = static_cast<std::int64_t>(bytes_.size());
        elementBudget_ = std::min(limits_.maxTotalElements, 1024 + limits_.elementsPerByte * size);
        memberBudget_ = std::min(limits_.maxTotalMembers, 1024 + limits_.membersPerByte * size);
        stringBudget_ = std::min(limits_.maxTotalStringBytes, (64 << 10) + limits_.stringBytesPerByte * size);
        // A save holds about one record per 40 bytes; the estimate only sizes the table.
        table_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limits_.maxObjects, size / 32)));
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
                case Record::BinaryObjectString: StringRecord(); break;
                case Record::ClassWithId:
                case Record::ClassWithMembersAndTypes:
                case Record::SystemClassWithMembersAndTypes:
                case Record::BinaryArray: ObjectRecord(r, 0); break;
                default: FailAt(at, "unexpected record type " + std::to_string(static_cast<int>(r)) + " at the top level");
            }
        }
        if (pos_ != bytes_.size()) Fail(std::to_string(bytes_.size() - pos_) + " bytes follow the end of the message");

        for (const Fixup& f : fixups_) {
            auto it = table_.find(f.id);
            if (it == table_.end()) FailAt(f.offset, "reference to id " + std::to_string(f.id) + ", which the stream never defines");
            Assign(f.slot, it->second, *f.expected, f.offset);
        }
        for (PendingList& p : lists_) FinishList(p);
        CheckAcyclic();

        auto it = table_.find(rootId);
        if (it == table_.end()) Fail("the root id " + std::to_string(rootId) + " is never defined");
        const ObjectPtr* root = std::get_if<ObjectPtr>(&it->second);
        if (!root || (*root)->ClassName() != rootClass)
            Fail("the root is not a \"" + std::string(rootClass) + "\"");
        committed_ = true;
        return *root;
    }

private:
    // ---- errors and raw reads ----

    [[noreturn]] void FailAt(std::size_t at, const std::string& what) const {
        throw SerialError("at byte " + std::to_string(at) + ": " + what);
    }
    [[noreturn]] void Fail(const std::string& what) const { FailAt(pos_, what); }

    std::size_t Remaining() const { return bytes_.size() - pos_; }

    void Need(std::size_t n) const {
        if (Remaining() < n) Fail("the stream ends early (" + std::to_string(n) + " more bytes needed)");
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

    std::string String() {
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
        std::string s = utf8::Sanitize({reinterpret_cast<const char*>(bytes_.data() + pos_), length});
        pos_ += length;
        return s;
    }

    std::int32_t Id(const char* what) {
        std::size_t at = pos_;
        std::int32_t id = I32();
        if (id <= 0) FailAt(at, std::string("invalid ") + what + " id " + std::to_string(id));
        return id;
    }

    // ---- the id table ----

    // The value as the table keeps it (entries of the table stay put).
    const Value& Define(std::int32_t id, Value value, std::size_t at) {
        if (static_cast<std::int64_t>(table_.size() + fixups_.size()) >= limits_.maxObjects) FailAt(at, "too many objects");
        auto [it, isNew] = table_.try_emplace(id, std::move(value));
        if (!isNew) FailAt(at, "id " + std::to_string(id) + " is defined twice");
        return it->second;
    }

    static bool Matches(const Value& v, const MemberType& t) {
        switch (t.kind) {
            case Kind::String: return std::holds_alternative<std::string>(v);
            case Kind::Object: {
                const ObjectPtr* o = std::get_if<ObjectPtr>(&v);
                return o && (*o)->ClassName() == t.className;
            }
            case Kind::ObjectArray: {
                const ArrayPtr* a = std::get_if<ArrayPtr>(&v);
                return a && (*a)->elementClass == t.className;
            }
            case Kind::ObjectList: {
                const ListPtr* l = std::get_if<ListPtr>(&v);
                return l && (*l)->elementClass == t.className;
            }
            default: return false;
        }
    }

    void Assign(const Slot& slot, const Value& v, const MemberType& expected, std::size_t at) {
        if (!Matches(v, expected)) FailAt(at, "a reference where a " + Describe(expected) + " belongs points to something else");
        // Each reference to a string is a copy of it; bound them all together.
        if (const std::string* s = std::get_if<std::string>(&v)) {
            totalStringBytes_ += static_cast<std::int64_t>(s->size());
            if (totalStringBytes_ > stringBudget_) FailAt(at, "the strings referenced add up to more than the limit");
        }
        if (Value* const* p = std::get_if<Value*>(&slot)) {
            if (*p) **p = v;
        } else {
            const ArrayEntry& e = std::get<ArrayEntry>(slot);
            e.array->items[e.index] = std::get<ObjectPtr>(v);
        }
    }

    // ---- records ----

    void Library() {
        std::size_t at = pos_;
        std::int32_t id = Id("library");
        String();  // the name: any version of the library is accepted
        if (static_cast<std::int64_t>(libraries_.size() + table_.size() + fixups_.size()) >= limits_.maxObjects)
            FailAt(at, "too many libraries");
        if (!libraries_.insert(id).second) FailAt(at, "library id " + std::to_string(id) + " is defined twice");
    }

    void StringRecord() {
        std::size_t at = pos_;
        std::int32_t id = Id("string");
        Define(id, String(), at);
    }

    void RequireLibrary(std::int32_t id, std::size_t at) const {
        if (!libraries_.contains(id)) FailAt(at, "library id " + std::to_string(id) + " was not declared before use");
    }

    // Parses a record that defines an object and returns its value.
    Value ObjectRecord(Record r, int depth) {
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
        totalMembers_ += static_cast<std::int64_t>(std::max(layout->objects->members.size(), layout->members.size()));
        if (totalMembers_ > memberBudget_) FailAt(at, "the objects hold more members than the limit");
        // A list's own members are held in an object of their own until FinishList.
        ObjectPtr obj = Object::Make(layout->objects);

        Value self;
        if (layout->def) {
            self = obj;
        } else {
            ListPtr list = ObjectList::Make(layout->listElement);
            lists_.push_back(PendingList{list, obj});
            self = list;
        }
        Define(id, self, at);

        // A member the class no longer has is read and checked, but not kept:
        // a stream of unknown members must not cost more memory than its bytes.
        for (const StreamMember& m : layout->members) {
            Value* slot = m.def ? &obj->At(m.slot) : nullptr;
            if (m.binaryType != BinaryType::Primitive) ReferenceValue(m.type, Slot(slot), depth);
            else if (slot) *slot = PrimitiveValue(m.primitive);
            else PrimitiveValue(m.primitive);
        }
        return self;
    }

    // Reads member names and types of a class record, checks them against the
    // registered class and keeps the layout for later class-with-id records.
    const Layout* ClassLayout(bool system, std::int32_t id, std::size_t at) {
        std::size_t nameAt = pos_;
        std::string name = String();
        Layout layout;
        if (system) {
            layout.listElement = ListElement(name);
            if (layout.listElement.empty()) FailAt(nameAt, "system type \"" + name + "\" is not accepted");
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
        layout.objects = layout.def ? records_.Layout(layout.def->name) : ListMembers(layout.listElement);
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
            if (!m.def && !(layout.def && records_.IsRetired(layout.def->name, m.name)))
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
            case BinaryType::String: m.type = MemberType::String(); break;
            case BinaryType::Class: {
                std::string cls = String();
                RequireLibrary(I32(), pos_ - 4);
                bool isArray = cls.size() > 2 && cls.ends_with("[]");
                std::string element = isArray ? cls.substr(0, cls.size() - 2) : cls;
                if (!records_.FindClass(element)) FailAt(at, what + " refers to class \"" + cls + "\", which is not accepted");
                m.type = isArray ? MemberType::ArrayOf(element) : MemberType::Object(element);
                break;
            }
            case BinaryType::SystemClass: {
                std::string type = String();
                std::string element = ListElement(type);
                if (element.empty()) FailAt(at, what + " refers to system type \"" + type + "\", which is not accepted");
                m.type = MemberType::ListOf(element);
                break;
            }
            default: FailAt(at, what + " has a member type that is not accepted");
        }
        if (m.def && m.def->type != m.type)
            FailAt(at, what + " is recorded as " + Describe(m.type) + ", expected " + Describe(m.def->type));
    }

    Value PrimitiveValue(Primitive p) {
        switch (p) {
            case Primitive::Boolean: return U8() != 0;
            case Primitive::Int32: return I32();
            case Primitive::Int64: return Raw<std::int64_t>();
            case Primitive::Single: return Raw<float>();
            case Primitive::Double: return Raw<double>();
            case Primitive::DateTime: {
                std::size_t at = pos_;
                auto raw = Raw<std::uint64_t>();
                auto ticks = static_cast<std::int64_t>(raw & 0x3FFF'FFFF'FFFF'FFFFull);
                if (ticks > DateTime::kMaxTicks) FailAt(at, "a date-time is out of range");
                unsigned kind = static_cast<unsigned>(raw >> 62);
                return DateTime{ticks, kind == 0 ? DateTimeKind::Unspecified : kind == 1 ? DateTimeKind::Utc : DateTimeKind::Local};
            }
            // Dropped members of other primitive types: skipped by size.
            case Primitive::Byte: case Primitive::SByte: U8(); return {};
            case Primitive::Int16: case Primitive::UInt16: Raw<std::uint16_t>(); return {};
            case Primitive::UInt32: Raw<std::uint32_t>(); return {};
            default: Raw<std::uint64_t>(); return {};
        }
    }

    // A member or array entry that refers to an object: null, a reference
    // (resolved now or once the stream has been read), a string, or a record
    // nested in place.
    void ReferenceValue(const MemberType& expected, Slot slot, int depth) {
        for (;;) {
            std::size_t at = pos_;
            Record r = Code();
            switch (r) {
                case Record::ObjectNull: return;
                case Record::BinaryLibrary: Library(); continue;
                case Record::MemberReference: {
                    std::int32_t id = Id("referenced");
                    if (auto it = table_.find(id); it != table_.end()) Assign(slot, it->second, expected, at);
                    else {
                        if (static_cast<std::int64_t>(table_.size() + fixups_.size()) >= limits_.maxObjects)
                            FailAt(at, "too many references");
                        fixups_.push_back(Fixup{id, &expected, slot, at});
                    }
                    return;
                }
                case Record::BinaryObjectString: {
                    std::int32_t id = Id("string");
                    return Assign(slot, Define(id, String(), at), expected, at);
                }
                case Record::ClassWithId:
                case Record::ClassWithMembersAndTypes:
                case Record::SystemClassWithMembersAndTypes:
                case Record::BinaryArray: {
                    Value v = ObjectRecord(r, depth + 1);
                    return Assign(slot, v, expected, at);
                }
                default:
                    FailAt(at, "unexpected record type " + std::to_string(static_cast<int>(r)) + " where a " +
                                   Describe(expected) + " belongs");
            }
        }
    }

    Value ArrayRecord(int depth) {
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
        std::string element = String();
        RequireLibrary(I32(), pos_ - 4);
        if (!records_.FindClass(element)) FailAt(typeAt, "array of class \"" + element + "\", which is not accepted");

        // The claimed length is only a bound: entries are stored as they
        // arrive, so a stream that ends early has cost no more than its bytes.
        ArrayPtr array = ObjectArray::Make(element);
        array->items.reserve(std::min<std::size_t>(static_cast<std::size_t>(length), Remaining()));
        Define(id, array, at);
        const MemberType& entry = EntryType(element);
        while (array->items.size() < static_cast<std::size_t>(length)) {
            const std::int64_t i = static_cast<std::int64_t>(array->items.size());
            std::size_t entryAt = pos_;
            Record r = static_cast<Record>(Raw<std::uint8_t>());
            std::int64_t nulls = 0;
            if (r == Record::ObjectNullMultiple256) nulls = U8();
            else if (r == Record::ObjectNullMultiple) nulls = I32();
            else {
                --pos_;
                array->items.emplace_back();
                ReferenceValue(entry, Slot(ArrayEntry{array.get(), static_cast<std::size_t>(i)}), depth);
                continue;
            }
            if (nulls < 1 || nulls > length - i) FailAt(entryAt, "a run of " + std::to_string(nulls) + " nulls does not fit the array");
            array->items.resize(static_cast<std::size_t>(i + nulls));
        }
        return array;
    }

    // ---- lists ----

    // The element class of the platform's generic list named `type`, or empty.
    // The list is recognised by its element class alone: the library part of
    // the name changes with every rename or version of the writing program,
    // and a save must not be lost to that.
    std::string ListElement(std::string_view type) const {
        constexpr std::string_view kPrefix = "System.Collections.Generic.List`1[[";
        if (!type.starts_with(kPrefix) || !type.ends_with("]]")) return {};
        std::string_view inner = type.substr(kPrefix.size(), type.size() - kPrefix.size() - 2);
        std::string_view element = inner.substr(0, inner.find(','));
        while (!element.empty() && element.back() == ' ') element.remove_suffix(1);
        if (element.find_first_of("[]") != std::string_view::npos) return {};
        const ClassDef* def = records_.FindClass(element);
        return def ? def->name : std::string();
    }

    // The list's own three members, as a class of their own.
    const std::shared_ptr<const ClassDef>& ListMembers(const std::string& element) {
        auto it = listMembers_.find(element);
        if (it == listMembers_.end())
            it = listMembers_.emplace(element, std::make_shared<const ClassDef>(ClassDef{
                                                   "List`1[[" + element + "]]",
                                                   {{"_items", MemberType::ArrayOf(element)},
                                                    {"_size", MemberType::Int32()},
                                                    {"_version", MemberType::Int32()}}})).first;
        return it->second;
    }

    // What an entry of an array of `element` must be; kept for the fixups that point at it.
    const MemberType& EntryType(const std::string& element) {
        auto it = entryTypes_.find(element);
        if (it == entryTypes_.end()) it = entryTypes_.emplace(element, MemberType::Object(element)).first;
        return it->second;
    }

    void FinishList(PendingList& p) {
        ArrayPtr store = p.members->GetArray("_items");
        std::int32_t size = p.members->GetInt32("_size");
        std::int32_t capacity = store ? static_cast<std::int32_t>(store->items.size()) : 0;
        if (size < 0 || size > capacity)
            throw SerialError("a list of \"" + p.list->elementClass + "\" claims " + std::to_string(size) +
                              " entries in a store of " + std::to_string(capacity));
        // Lists may share one store; each copies its entries, so they count again.
        totalElements_ += size;
        if (totalElements_ > elementBudget_) throw SerialError("the lists hold more entries than the stream can carry");
        p.list->capacity = capacity;
        p.list->version = p.members->GetInt32("_version");
        if (store) p.list->items.assign(store->items.begin(), store->items.begin() + size);
    }

    // ---- graph shape ----

    static void Clear(const Value& v) {
        if (auto* o = std::get_if<ObjectPtr>(&v)) {
            if (*o)
                for (std::size_t slot = 0; slot < (*o)->MemberCount(); ++slot) (*o)->At(slot) = std::monostate{};
        } else if (auto* a = std::get_if<ArrayPtr>(&v)) {
            if (*a) (*a)->items.clear();
        } else if (auto* l = std::get_if<ListPtr>(&v)) {
            if (*l) (*l)->items.clear();
        }
    }

    // A node of the graph as the walk below sees it: an object, or the entries
    // of an array or list. The walk holds no ownership: the table holds the graph.
    struct Node {
        const void* identity = nullptr;  // null: no node
        const Object* object = nullptr;
        const std::vector<ObjectPtr>* items = nullptr;
    };

    static Node NodeOf(const Value& v) {
        if (auto* o = std::get_if<ObjectPtr>(&v)) return *o ? Node{o->get(), o->get(), nullptr} : Node{};
        if (auto* a = std::get_if<ArrayPtr>(&v)) return *a ? Node{a->get(), nullptr, &(*a)->items} : Node{};
        if (auto* l = std::get_if<ListPtr>(&v)) return *l ? Node{l->get(), nullptr, &(*l)->items} : Node{};
        return {};
    }

    // The next child of `n` from position `at` on (advancing it), or no node.
    static Node NextChild(const Node& n, std::size_t& at) {
        if (n.object) {
            while (at < n.object->MemberCount())
                if (Node child = NodeOf(n.object->At(at++)); child.identity) return child;
        } else if (n.items) {
            while (at < n.items->size())
                if (const ObjectPtr& item = (*n.items)[at++]) return Node{item.get(), item.get(), nullptr};
        }
        return {};
    }

    // Refuses cycles (which would leak and make game code loop) and graphs
    // deeper than the limit, walking with an explicit stack.
    void CheckAcyclic() const {
        enum class Mark : std::uint8_t { Open, Done };
        std::unordered_map<const void*, std::pair<Mark, int>> marks;  // mark, height
        marks.reserve(table_.size());
        struct Frame {
            Node node;
            std::size_t next = 0;
            int height = 1;
        };
        std::vector<Frame> stack;
        for (const auto& [id, start] : table_) {
            const Node s = NodeOf(start);
            if (!s.identity || marks.contains(s.identity)) continue;
            stack.push_back(Frame{s});
            marks[s.identity] = {Mark::Open, 0};
            while (!stack.empty()) {
                Frame& top = stack.back();
                const Node child = NextChild(top.node, top.next);
                if (!child.identity) {
                    marks[top.node.identity] = {Mark::Done, top.height};
                    int h = top.height;
                    stack.pop_back();
                    if (!stack.empty()) stack.back().height = std::max(stack.back().height, h + 1);
                    continue;
                }
                auto it = marks.find(child.identity);
                if (it == marks.end()) {
                    if (static_cast<int>(stack.size()) >= limits_.maxDepth)
                        throw SerialError("the object graph is nested deeper than " + std::to_string(limits_.maxDepth));
                    marks.emplace(child.identity, std::pair{Mark::Open, 0});
                    stack.push_back(Frame{child});
                } else if (it->second.first == Mark::Open) {
                    throw SerialError("the object graph refers back to itself");
                } else {
                    top.height = std::max(top.height, it->second.second + 1);
                    if (top.height > limits_.maxDepth)
                        throw SerialError("the object graph is nested deeper than " + std::to_string(limits_.maxDepth));
                }
            }
        }
    }

    const RecordSet& records_;
    std::span<const std::uint8_t> bytes_;
    const ReadLimits& limits_;
    std::size_t pos_ = 0;
    bool committed_ = false;
    std::int64_t totalElements_ = 0;
    std::int64_t totalStringBytes_ = 0;
    std::int64_t totalMembers_ = 0;
    std::int64_t elementBudget_ = 0;
    std::int64_t memberBudget_ = 0;
    std::int64_t stringBudget_ = 0;
    std::unordered_map<std::int32_t, Value> table_;
    std::unordered_map<std::int32_t, Layout> layouts_;
    std::set<std::int32_t> libraries_;
    std::map<std::string, std::shared_ptr<const ClassDef>> listMembers_;
    std::map<std::string, MemberType> entryTypes_;
    std::vector<Fixup> fixups_;
    std::deque<PendingList> lists_;
};

}  // namespace

ObjectPtr Deserialize(const RecordSet& records, std::span<const std::uint8_t> bytes, std::string_view rootClass,
                      const ReadLimits& limits) {
    return GraphReader(records, bytes, limits).Run(rootClass);
}

}  // namespace engine::serial
