#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/serial/internal/nrbf.h"
#include "engine/serial/serializer.h"

namespace engine::serial {

namespace {

using nrbf::BinaryType;
using nrbf::Primitive;
using nrbf::Record;

// One object waiting in the breadth-first queue, with the id the stream gave
// it when it was first referenced. The graph stays whole while it is written
// (the root holds it), so the queue holds no ownership of its own.
struct Pending {
    std::int32_t id;
    std::variant<const Object*, const ObjectArray*, const ObjectList*> item;
};

class GraphWriter {
public:
    explicit GraphWriter(const RecordSet& records) : records_(records) {}

    std::vector<std::uint8_t> Run(const ObjectPtr& root) {
        records_.Check();
        if (!root) throw SerialError("Serialize: the root object is null");
        RequireClass(root->ClassName(), "the root");
        std::int32_t rootId = Schedule(root.get());
        out_.Code(Record::SerializedStreamHeader);
        out_.I32(rootId);
        out_.I32(-1);  // header id
        out_.I32(1);   // major version
        out_.I32(0);   // minor version
        while (!queue_.empty()) {
            Pending next = std::move(queue_.front());
            queue_.pop_front();
            if (auto* obj = std::get_if<const Object*>(&next.item)) WriteObject(next.id, **obj);
            else if (auto* arr = std::get_if<const ObjectArray*>(&next.item)) WriteArray(next.id, **arr);
            else WriteList(next.id, *std::get<const ObjectList*>(next.item));
        }
        out_.Code(Record::MessageEnd);
        return std::move(out_.Bytes());
    }

private:
    const ClassDef& RequireClass(const std::string& name, const std::string& what) const {
        const ClassDef* def = records_.FindClass(name);
        if (!def) throw SerialError("Serialize: " + what + " is of unregistered class \"" + name + "\"");
        return *def;
    }

    // Ids come from one counter shared by objects, strings and the library.
    // As in the platform's serializer, every lookup draws a number, a repeat
    // too (which keeps its first id, so the number drawn is skipped); only
    // the same thing looked up twice in a row draws none. Files of shared
    // objects and repeated strings then carry the same ids as its files.
    template <class Key>
    std::pair<std::int32_t, bool> Lookup(std::unordered_map<Key, std::int32_t>& ids, const Key& key) {
        auto found = ids.find(key);
        if (found != ids.end() && static_cast<const void*>(&found->first) == previous_) return {found->second, false};
        std::int32_t drawn = nextId_++;
        bool isNew = found == ids.end();
        if (isNew) found = ids.emplace(key, drawn).first;
        previous_ = &found->first;
        return {found->second, isNew};
    }

    template <class T>
    std::int32_t Schedule(const T* item) {
        auto [id, isNew] = Lookup(objectIds_, static_cast<const void*>(item));
        if (isNew) queue_.push_back(Pending{id, item});
        return id;
    }

    // The class of an object, checked against the record set once per layout:
    // objects laid out by one of its classes skip the search by name.
    const ClassDef& ClassOf(const Object& obj) {
        const ClassDef* layout = obj.Layout();
        if (layout && std::find(knownLayouts_.begin(), knownLayouts_.end(), layout) != knownLayouts_.end()) return *layout;
        const ClassDef& def = RequireClass(obj.ClassName(), "an object");
        if (layout == &def) knownLayouts_.push_back(layout);
        return def;
    }

    // The library record goes out just before the first record that names it.
    std::int32_t LibraryId() {
        if (libraryId_ == 0) {
            libraryId_ = nextId_++;
            previous_ = &libraryId_;
            out_.Code(Record::BinaryLibrary);
            out_.I32(libraryId_);
            out_.String(records_.LibraryName());
        }
        return libraryId_;
    }

    void FlushNulls() {
        if (pendingNulls_ == 1) {
            out_.Code(Record::ObjectNull);
        } else if (pendingNulls_ > 1 && pendingNulls_ < 256) {
            out_.Code(Record::ObjectNullMultiple256);
            out_.U8(static_cast<std::uint8_t>(pendingNulls_));
        } else if (pendingNulls_ >= 256) {
            out_.Code(Record::ObjectNullMultiple);
            out_.I32(pendingNulls_);
        }
        pendingNulls_ = 0;
    }

    void Reference(std::int32_t id) {
        out_.Code(Record::MemberReference);
        out_.I32(id);
    }

    static Primitive PrimitiveOf(MemberType::Kind kind) {
        switch (kind) {
            case MemberType::Kind::Bool: return Primitive::Boolean;
            case MemberType::Kind::Int32: return Primitive::Int32;
            case MemberType::Kind::Int64: return Primitive::Int64;
            case MemberType::Kind::Float: return Primitive::Single;
            case MemberType::Kind::Double: return Primitive::Double;
            default: return Primitive::DateTime;
        }
    }

    void WriteMemberTypes(const std::vector<MemberDef>& members) {
        for (const MemberDef& m : members) {
            BinaryType t = BinaryType::Primitive;
            switch (m.type.kind) {
                case MemberType::Kind::String: t = BinaryType::String; break;
                case MemberType::Kind::Object:
                case MemberType::Kind::ObjectArray: t = BinaryType::Class; break;
                case MemberType::Kind::ObjectList: t = BinaryType::SystemClass; break;
                default: break;
            }
            out_.U8(static_cast<std::uint8_t>(t));
        }
        for (const MemberDef& m : members) {
            switch (m.type.kind) {
                case MemberType::Kind::String: break;
                case MemberType::Kind::Object:
                    out_.String(m.type.className);
                    out_.I32(libraryId_);
                    break;
                case MemberType::Kind::ObjectArray:
                    out_.String(m.type.className + "[]");
                    out_.I32(libraryId_);
                    break;
                case MemberType::Kind::ObjectList: out_.String(records_.ListTypeName(m.type.className)); break;
                default: out_.U8(static_cast<std::uint8_t>(PrimitiveOf(m.type.kind)));
            }
        }
    }

    // A class-with-id record when the class was written before, else the full
    // class record with member names and types.
    void WriteClassRecord(std::int32_t id, const std::string& name, const std::vector<MemberDef>& members, bool system) {
        auto [it, isNew] = layoutIds_.try_emplace(std::string_view(name), id);
        if (!isNew) {
            out_.Code(Record::ClassWithId);
            out_.I32(id);
            out_.I32(it->second);
            return;
        }
        std::int32_t library = LibraryId();
        out_.Code(system ? Record::SystemClassWithMembersAndTypes : Record::ClassWithMembersAndTypes);
        out_.I32(id);
        out_.String(name);
        out_.I32(static_cast<std::int32_t>(members.size()));
        for (const MemberDef& m : members) out_.String(m.name);
        WriteMemberTypes(members);
        if (!system) out_.I32(library);
    }

    [[noreturn]] void WrongType(const ClassDef& def, const MemberDef& m, const char* expected) const {
        throw SerialError("Serialize: member \"" + m.name + "\" of \"" + def.name + "\" must hold " + expected);
    }

    template <class T>
    void WritePrimitive(const ClassDef& def, const MemberDef& m, const Value& v, const char* expected) {
        if (std::holds_alternative<std::monostate>(v)) out_.Raw(T{});
        else if (const T* t = std::get_if<T>(&v)) out_.Raw(*t);
        else WrongType(def, m, expected);
    }

    void WriteString(const std::string& s) {
        auto [id, isNew] = Lookup(stringIds_, std::string_view(s));
        if (!isNew) return Reference(id);
        out_.Code(Record::BinaryObjectString);
        out_.I32(id);
        out_.String(s);
    }

    void WriteMember(const ClassDef& def, const MemberDef& m, const Value& v) {
        using K = MemberType::Kind;
        switch (m.type.kind) {
            case K::Bool:
                if (std::holds_alternative<std::monostate>(v)) out_.U8(0);
                else if (const bool* b = std::get_if<bool>(&v)) out_.U8(*b ? 1 : 0);
                else WrongType(def, m, "a bool");
                return;
            case K::Int32: return WritePrimitive<std::int32_t>(def, m, v, "an int32");
            case K::Int64: return WritePrimitive<std::int64_t>(def, m, v, "an int64");
            case K::Float: return WritePrimitive<float>(def, m, v, "a float");
            case K::Double: return WritePrimitive<double>(def, m, v, "a double");
            case K::DateTime: {
                DateTime d;
                if (const DateTime* p = std::get_if<DateTime>(&v)) d = *p;
                else if (!std::holds_alternative<std::monostate>(v)) WrongType(def, m, "a date-time");
                if (d.ticks < 0 || d.ticks > DateTime::kMaxTicks)
                    throw SerialError("Serialize: member \"" + m.name + "\" of \"" + def.name + "\" is out of the date-time range");
                out_.Raw(static_cast<std::uint64_t>(d.ticks) | (static_cast<std::uint64_t>(d.kind) << 62));
                return;
            }
            default: break;
        }
        if (std::holds_alternative<std::monostate>(v)) return out_.Code(Record::ObjectNull);
        switch (m.type.kind) {
            case K::String:
                if (const std::string* s = std::get_if<std::string>(&v)) return WriteString(*s);
                WrongType(def, m, "a string");
            case K::Object: {
                const ObjectPtr* o = std::get_if<ObjectPtr>(&v);
                if (!o) WrongType(def, m, "an object");
                if (!*o) return out_.Code(Record::ObjectNull);
                if ((*o)->ClassName() != m.type.className) WrongType(def, m, ("a \"" + m.type.className + "\"").c_str());
                return Reference(Schedule(o->get()));
            }
            case K::ObjectArray: {
                const ArrayPtr* a = std::get_if<ArrayPtr>(&v);
                if (!a) WrongType(def, m, "an array");
                if (!*a) return out_.Code(Record::ObjectNull);
                if ((*a)->elementClass != m.type.className)
                    WrongType(def, m, ("an array of \"" + m.type.className + "\"").c_str());
                return Reference(Schedule(a->get()));
            }
            default: {
                const ListPtr* l = std::get_if<ListPtr>(&v);
                if (!l) WrongType(def, m, "a list");
                if (!*l) return out_.Code(Record::ObjectNull);
                if ((*l)->elementClass != m.type.className)
                    WrongType(def, m, ("a list of \"" + m.type.className + "\"").c_str());
                return Reference(Schedule(l->get()));
            }
        }
    }

    void WriteObject(std::int32_t id, const Object& obj) {
        const ClassDef& def = ClassOf(obj);
        WriteClassRecord(id, def.name, def.members, false);
        if (obj.Layout() == &def) {
            for (std::size_t slot = 0; slot < def.members.size(); ++slot) WriteMember(def, def.members[slot], obj.At(slot));
            return;
        }
        static const Value kNull;
        for (const MemberDef& m : def.members) {
            const Value* v = obj.Find(m.name);
            WriteMember(def, m, v ? *v : kNull);
        }
    }

    void WriteArray(std::int32_t id, const ObjectArray& array) {
        RequireClass(array.elementClass, "an array");
        std::int32_t library = LibraryId();
        out_.Code(Record::BinaryArray);
        out_.I32(id);
        out_.U8(static_cast<std::uint8_t>(nrbf::ArrayShape::Single));
        out_.I32(1);  // rank
        out_.I32(static_cast<std::int32_t>(array.items.size()));
        out_.U8(static_cast<std::uint8_t>(BinaryType::Class));
        out_.String(array.elementClass);
        out_.I32(library);
        for (const ObjectPtr& item : array.items) {
            if (!item) {
                ++pendingNulls_;
                continue;
            }
            FlushNulls();
            if (item->ClassName() != array.elementClass)
                throw SerialError("Serialize: an array of \"" + array.elementClass + "\" holds a \"" + item->ClassName() + "\"");
            Reference(Schedule(item.get()));
        }
        FlushNulls();
    }

    void WriteList(std::int32_t id, const ObjectList& list) {
        RequireClass(list.elementClass, "a list");
        static const std::vector<MemberDef> kListMembers = {
            {"_items", MemberType::ArrayOf("?")}, {"_size", MemberType::Int32()}, {"_version", MemberType::Int32()}};
        std::vector<MemberDef> members = kListMembers;
        members[0].type.className = list.elementClass;
        // Kept: the class record table refers to the name.
        const std::string& typeName = listTypeNames_.emplace_back(records_.ListTypeName(list.elementClass));
        WriteClassRecord(id, typeName, members, true);

        // An empty list shares the platform's one empty store per element type.
        std::size_t length = std::max<std::size_t>(list.items.size(), static_cast<std::size_t>(std::max(list.capacity, 0)));
        if (length == 0) {
            ArrayPtr& store = emptyStores_[list.elementClass];
            if (!store) store = ObjectArray::Make(list.elementClass);
            Reference(Schedule(store.get()));
        } else {
            auto store = ObjectArray::Make(list.elementClass, list.items);
            store->items.resize(length);
            stores_.push_back(store);
            Reference(Schedule(store.get()));
        }
        out_.I32(static_cast<std::int32_t>(list.items.size()));
        out_.I32(list.version);
    }

    const RecordSet& records_;
    nrbf::ByteWriter out_;
    std::deque<Pending> queue_;
    std::unordered_map<const void*, std::int32_t> objectIds_;
    // Keyed by views of the graph's own strings and the record set's class names,
    // both of which outlive the write.
    std::unordered_map<std::string_view, std::int32_t> stringIds_;
    std::unordered_map<std::string_view, std::int32_t> layoutIds_;
    std::vector<const ClassDef*> knownLayouts_;
    std::deque<std::string> listTypeNames_;
    std::unordered_map<std::string, ArrayPtr> emptyStores_;
    std::vector<ArrayPtr> stores_;  // list backing stores, kept alive so their identities stay unique
    std::int32_t nextId_ = 1;
    const void* previous_ = nullptr;  // the map entry of the last lookup: keys of unordered maps stay put
    std::int32_t libraryId_ = 0;
    std::int32_t pendingNulls_ = 0;
};

}  // namespace

std::vector<std::uint8_t> Serialize(const RecordSet& records, const ObjectPtr& root) {
    return GraphWriter(records).Run(root);
}

}  // namespace engine::serial
