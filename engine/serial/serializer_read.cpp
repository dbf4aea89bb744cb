/*
 * Turns a byte stream into a graph of objects in two stages: ParsedStream::Read parses it into
 * flat, numbered records, and GraphBuilder makes the graph from those. The builder goes through
 * the records twice, first making the empty objects, arrays and lists, then filling them, with
 * made_ leading from a record's number to what was made for it. Strings get nothing there; they
 * are copied into the members that hold them.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/serial/parsed_stream.h"
#include "engine/serial/serializer.h"

namespace engine::serial {

namespace {

using Ref = ParsedStream::Ref;
using RecordKind = ParsedStream::RecordKind;
using Kind = MemberType::Kind;

// The graph of a stream that has been read and checked whole: every object,
// array and list it defines is made first, then filled, so that no walk
// through the graph (which may be as deep as the limit allows) recurses.
class GraphBuilder {
public:
    // One extra place lets a Ref index made_ directly; place 0 stands for null.
    GraphBuilder(const RecordSet& records, const ParsedStream& stream)
        : records_(records), stream_(stream), made_(stream.RecordCount() + 1) {}

    ObjectPtr Run() {
        const std::size_t n = stream_.RecordCount();
        for (Ref r = 1; r <= n; ++r) {
            switch (stream_.KindOf(r)) {
                case RecordKind::Object: made_[r] = Object::Make(LayoutOf(stream_.ClassOf(r))); break;
                case RecordKind::Array: made_[r] = ObjectArray::Make(stream_.ClassOf(r).name); break;
                case RecordKind::List: made_[r] = ObjectList::Make(stream_.ClassOf(r).name); break;
                case RecordKind::String: break;  // copied into each member that refers to it
            }
        }
        // A record may refer to one with a higher number, so filling starts only when all of them
        // have been made.
        for (Ref r = 1; r <= n; ++r) {
            switch (stream_.KindOf(r)) {
                case RecordKind::Object: Fill(r, *std::get<ObjectPtr>(made_[r])); break;
                case RecordKind::Array: Items(r, std::get<ArrayPtr>(made_[r])->items); break;
                case RecordKind::List: {
                    ObjectList& list = *std::get<ListPtr>(made_[r]);
                    Items(r, list.items);
                    // Items has taken only the entries in use; the store's length is kept apart. A
                    // list of 3 in a store of 4 gets 3 items and capacity 4, from which the writer
                    // makes a store of 4 again.
                    list.capacity = stream_.ListCapacity(r);
                    list.version = stream_.ListVersion(r);
                    break;
                }
                case RecordKind::String: break;
            }
        }
        return std::get<ObjectPtr>(made_[stream_.Root()]);
    }

private:
    // Searches the set by name once per class, however many objects the stream has of it.
    const std::shared_ptr<const ClassDef>& LayoutOf(const ClassDef& def) {
        auto [it, isNew] = layouts_.try_emplace(&def);
        if (isNew) it->second = records_.Layout(def.name);
        return it->second;
    }

    void Fill(Ref r, Object& obj) {
        const std::vector<MemberDef>& members = stream_.ClassOf(r).members;
        for (std::size_t slot = 0; slot < members.size(); ++slot) {
            Value& v = obj.At(slot);
            switch (members[slot].type.kind) {
                case Kind::Bool: v = stream_.Bool(r, slot); break;
                case Kind::Int32: v = stream_.Int32(r, slot); break;
                case Kind::Int64: v = stream_.Int64(r, slot); break;
                case Kind::Float: v = stream_.Float(r, slot); break;
                case Kind::Double: v = stream_.Double(r, slot); break;
                case Kind::DateTime: v = stream_.Date(r, slot); break;
                case Kind::String:
                    // Copied because the text is a view, and the graph may outlive what it views.
                    if (auto text = stream_.String(r, slot)) v = std::string(*text);
                    break;
                default:
                    // Copies the pointer, not the object, so members that refer to one record
                    // share what was made for it.
                    if (Ref to = stream_.Reference(r, slot)) v = made_[to];
                    break;
            }
        }
    }

    void Items(Ref r, std::vector<ObjectPtr>& items) {
        const auto entries = stream_.Entries(r);
        items.reserve(entries.size());
        // Entries 3, 0, 3 give the same object twice with a null between.
        for (Ref e : entries) items.push_back(e ? std::get<ObjectPtr>(made_[e]) : nullptr);
    }

    const RecordSet& records_;
    const ParsedStream& stream_;
    std::vector<Value> made_;  // by record
    std::unordered_map<const ClassDef*, std::shared_ptr<const ClassDef>> layouts_;
};

}  // namespace

ObjectPtr Deserialize(const RecordSet& records, std::span<const std::uint8_t> bytes, std::string_view rootClass,
                      const ReadLimits& limits) {
    const ParsedStream stream = ParsedStream::Read(records, bytes, rootClass, limits);
    return GraphBuilder(records, stream).Run();
}

}  // namespace engine::serial
