/*
 * Writes a graph of objects breadth first, without recursion. Run puts the root in a queue and
 * writes items from its front; writing an item only records references to what it points to, and
 * Schedule adds a target to the queue the first time it is met. StreamWriter numbers the items and
 * holds the output, while the code here decides the order and checks values against the declared
 * types. Items are told apart by address, so whatever is queued must stay alive until the run
 * ends.
 */
#include <algorithm>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/serial/serializer.h"
#include "engine/serial/stream_writer.h"

namespace engine::serial {

namespace {

// One object waiting in the breadth-first queue, with the id the stream gave
// it when it was first referenced. The graph stays whole while it is written
// (the root holds it), so the queue holds no ownership of its own.
struct Pending {
    std::int32_t id;
    std::variant<const Object*, const ObjectArray*, const ObjectList*> item;
};

class GraphWriter {
public:
    explicit GraphWriter(const RecordSet& records) : records_(records), out_(records) {}

    std::vector<std::uint8_t> Run(const ObjectPtr& root) {
        records_.Check();
        if (!root) throw SerialError("Serialize: the root object is null");
        RequireClass(root->ClassName(), "the root");
        out_.Header(Schedule(root.get()));
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            // A copy, not a reference: writing the item may push to queue_ and move its elements.
            const Pending p = queue_[next];
            if (auto* obj = std::get_if<const Object*>(&p.item)) WriteObject(p.id, **obj);
            else if (auto* arr = std::get_if<const ObjectArray*>(&p.item)) WriteArray(p.id, **arr);
            else WriteList(p.id, *std::get<const ObjectList*>(p.item));
        }
        return out_.Finish();
    }

private:
    const ClassDef& RequireClass(const std::string& name, const std::string& what) const {
        const ClassDef* def = records_.FindClass(name);
        if (!def) throw SerialError("Serialize: " + what + " is of unregistered class \"" + name + "\"");
        return *def;
    }

    template <class T>
    std::int32_t Schedule(const T* item) {
        // isNew is true only at the first meeting, so an item reached by two paths, or by a cycle,
        // is queued once and later gives just its id.
        auto [id, isNew] = out_.IdOf(item);
        if (isNew) queue_.push_back(Pending{id, item});
        return id;
    }

    // The class of an object, checked against the record set once per layout:
    // objects laid out by one of its classes skip the search by name.
    const ClassDef& ClassOf(const Object& obj) {
        const ClassDef* layout = obj.Layout();
        if (layout && std::find(knownLayouts_.begin(), knownLayouts_.end(), layout) != knownLayouts_.end()) return *layout;
        const ClassDef& def = RequireClass(obj.ClassName(), "an object");
        // Only this set's own definition is remembered. An object laid out by another definition
        // of the same name is looked up by name each time, and WriteObject then matches its
        // members by name.
        if (layout == &def) knownLayouts_.push_back(layout);
        return def;
    }

    [[noreturn]] void WrongType(const ClassDef& def, const MemberDef& m, const std::string& expected) const {
        throw SerialError("Serialize: member \"" + m.name + "\" of \"" + def.name + "\" must hold " + expected);
    }

    template <class T>
    T Primitive(const ClassDef& def, const MemberDef& m, const Value& v, const char* expected) const {
        // A member never set is written as zero. Otherwise the type must match exactly: an int32
        // in an int64 member is refused, not widened.
        if (std::holds_alternative<std::monostate>(v)) return T{};
        if (const T* t = std::get_if<T>(&v)) return *t;
        WrongType(def, m, expected);
    }

    void WriteMember(const ClassDef& def, const MemberDef& m, const Value& v) {
        using K = MemberType::Kind;
        switch (m.type.kind) {
            case K::Bool: return out_.Bool(Primitive<bool>(def, m, v, "a bool"));
            case K::Int32: return out_.Int32(Primitive<std::int32_t>(def, m, v, "an int32"));
            case K::Int64: return out_.Int64(Primitive<std::int64_t>(def, m, v, "an int64"));
            case K::Float: return out_.Float(Primitive<float>(def, m, v, "a float"));
            case K::Double: return out_.Double(Primitive<double>(def, m, v, "a double"));
            case K::DateTime: return out_.Date(Primitive<DateTime>(def, m, v, "a date-time"));
            default: break;
        }
        // Only strings and references get this far, since the value kinds returned above; for
        // these an empty value means null, not zero.
        if (std::holds_alternative<std::monostate>(v)) return out_.Null();
        switch (m.type.kind) {
            case K::String:
                if (const std::string* s = std::get_if<std::string>(&v)) return out_.String(*s);
                WrongType(def, m, "a string");
            case K::Object: {
                const ObjectPtr* o = std::get_if<ObjectPtr>(&v);
                if (!o) WrongType(def, m, "an object");
                // Null comes in two forms: an empty value, handled above, and a null pointer of
                // the right type.
                if (!*o) return out_.Null();
                if ((*o)->ClassName() != m.type.className) WrongType(def, m, "a \"" + m.type.className + "\"");
                return out_.Reference(Schedule(o->get()));
            }
            case K::ObjectArray: {
                const ArrayPtr* a = std::get_if<ArrayPtr>(&v);
                if (!a) WrongType(def, m, "an array");
                if (!*a) return out_.Null();
                if ((*a)->elementClass != m.type.className) WrongType(def, m, "an array of \"" + m.type.className + "\"");
                return out_.Reference(Schedule(a->get()));
            }
            default: {
                const ListPtr* l = std::get_if<ListPtr>(&v);
                if (!l) WrongType(def, m, "a list");
                if (!*l) return out_.Null();
                if ((*l)->elementClass != m.type.className) WrongType(def, m, "a list of \"" + m.type.className + "\"");
                return out_.Reference(Schedule(l->get()));
            }
        }
    }

    void WriteObject(std::int32_t id, const Object& obj) {
        const ClassDef& def = ClassOf(obj);
        out_.BeginObject(id, def);
        // With this set's own layout, slot n of the object is member n of the class, so no names
        // are searched.
        if (obj.Layout() == &def) {
            for (std::size_t slot = 0; slot < def.members.size(); ++slot) WriteMember(def, def.members[slot], obj.At(slot));
            return;
        }
        // Stands in for members the object lacks. Members that only the object has are not
        // written.
        static const Value kNull;
        for (const MemberDef& m : def.members) {
            const Value* v = obj.Find(m.name);
            WriteMember(def, m, v ? *v : kNull);
        }
    }

    void WriteArray(std::int32_t id, const ObjectArray& array) {
        const ClassDef& element = RequireClass(array.elementClass, "an array");
        out_.BeginArray(id, element, array.items.size());
        for (const ObjectPtr& item : array.items) {
            if (!item) {
                out_.NullEntries();
                continue;
            }
            if (item->ClassName() != array.elementClass)
                throw SerialError("Serialize: an array of \"" + array.elementClass + "\" holds a \"" + item->ClassName() + "\"");
            out_.EntryReference(Schedule(item.get()));
        }
        out_.EndArray();
    }

    void WriteList(std::int32_t id, const ObjectList& list) {
        const ClassDef& element = RequireClass(list.elementClass, "a list");
        out_.BeginList(id, element);
        // An empty list shares the platform's one empty store per element type.
        std::size_t length = std::max<std::size_t>(list.items.size(), static_cast<std::size_t>(std::max(list.capacity, 0)));
        // With 3 items, a capacity of 4 gives a store of 4, and one of 0 or -1 a store of 3. A
        // negative capacity is raised to 0 before the cast, which would otherwise make it huge.
        if (length == 0) {
            // The second empty list of a class finds the first one's store, and Schedule then
            // returns the id it already has.
            ArrayPtr& store = emptyStores_[&element];
            if (!store) store = ObjectArray::Make(list.elementClass);
            out_.Reference(Schedule(store.get()));
        } else {
            auto store = ObjectArray::Make(list.elementClass, list.items);
            // Pads with nulls; length is never below the item count, so nothing is cut off.
            store->items.resize(length);
            // The queue holds only a bare pointer to the store, which is read after this method
            // has returned.
            stores_.push_back(store);
            out_.Reference(Schedule(store.get()));
        }
        // The reader takes this many entries from the store; the rest is spare capacity.
        out_.Int32(static_cast<std::int32_t>(list.items.size()));
        out_.Int32(list.version);
    }

    const RecordSet& records_;
    StreamWriter out_;
    std::vector<Pending> queue_;  // written in order, from the front
    std::vector<const ClassDef*> knownLayouts_;
    std::unordered_map<const ClassDef*, ArrayPtr> emptyStores_;
    std::vector<ArrayPtr> stores_;  // list backing stores, kept alive so their identities stay unique
};

}  // namespace

std::vector<std::uint8_t> Serialize(const RecordSet& records, const ObjectPtr& root) {
    // The ids and the queue belong to one graph, so each call makes its own writer.
    return GraphWriter(records).Run(root);
}

}  // namespace engine::serial
