// Scene and template files: parse, build, resolve references. Format in CONTENT_FORMAT.md.

#include "engine/core/content.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/internal/engine_state.h"
#include "engine/core/internal/scene_loading.h"
#include "engine/core/json_text.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"

namespace engine {

using Json = ContentJson;

// The base message is composed from copies first, since the members below then move the same
// strings away. With a JSON path it reads like "content/scenes/a.json: /objects/0/name: problem";
// an empty path drops the middle part.
ContentError::ContentError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(file + ": " + (jsonPath.empty() ? std::string() : jsonPath + ": ") + message),
      file_(std::move(file)),
      jsonPath_(std::move(jsonPath)),
      problem_(std::move(message)) {}

// Turns a file under the content directory into a path that starts at that directory's own name:
// with /game/content as the directory, /game/content/scenes/a.json becomes content/scenes/a.json.
// Without an engine, or when the relative path starts with "..", the path comes back as given,
// with forward slashes.
std::string DisplayPath(const std::filesystem::path& file) {
    EngineState* s = EngineAccess::StateOrNull();
    if (s) {
        std::error_code ec;
        const std::filesystem::path base = s->engine.contentDirectory();
        auto rel = std::filesystem::relative(file, base, ec);
        if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return (base.filename() / rel).generic_string();
    }
    return file.generic_string();
}

// Only stores the path. The display name costs file system calls, so str() works it out at first
// use, which a load that succeeds does not need.
ContentFileName ContentFileName::Of(const std::filesystem::path& file) {
    ContentFileName name;
    name.file_ = file;
    return name;
}

const std::string& ContentFileName::str() const {
    if (!name_) name_ = DisplayPath(file_);
    return *name_;
}

// Returns the file's bytes, or nullopt when it cannot be opened. The unique_ptr closes the handle
// on each way out and skips fclose for a null one.
std::optional<std::string> ReadContentText(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    std::string text;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // One byte more than the reported size lets the first read come up short and end the loop
    // without a larger buffer: a 1000-byte file gets 1001 bytes and fills 1000. An unknown size,
    // or one of 1 GiB and more, starts at 4096 and grows by doubling.
    text.resize(!ec && size < (std::uintmax_t(1) << 30) ? static_cast<std::size_t>(size) + 1 : 4096);
    std::size_t used = 0;
    for (;;) {
        used += std::fread(text.data() + used, 1, text.size() - used, in.get());
        if (used < text.size()) break;  // end of file, or an error
        text.resize(text.size() * 2);
    }
    text.resize(used);
    return text;
}

namespace {

// Short text of a value for error messages. A scalar longer than 60 characters keeps its first 57
// and gains three dots.
std::string Describe(const Json& j) {
    // Containers by kind only: dumping a deeply nested one recurses without bound.
    if (j.is_array()) return "an array of " + std::to_string(j.size()) + (j.size() == 1 ? " value" : " values");
    if (j.is_object()) return "an object";
    std::string text = j.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Grows the JSON path of the value being read and cuts it back after: messages
// need the path, and a string built for every value cost more than its reading.
class PathPart {
public:
    // Remembers the length before appending, and the destructor cuts back to it. Parts must
    // therefore end in reverse order of creation, which block scope gives. On "/objects/0", a part
    // made from "/components/" and 2 reads "/objects/0/components/2" until its scope closes.
    PathPart(std::string& path, std::string_view part) : path_(path), size_(path.size()) { path.append(part); }
    PathPart(std::string& path, std::string_view part, std::string_view more) : PathPart(path, part) { path.append(more); }
    PathPart(std::string& path, std::string_view part, std::size_t index) : PathPart(path, part) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        path.append(digits, end);
    }
    ~PathPart() { path_.resize(size_); }
    PathPart(const PathPart&) = delete;
    PathPart& operator=(const PathPart&) = delete;

private:
    std::string& path_;
    std::size_t size_;
};

// A reference noted while building and looked up afterwards, since it may name an object further
// down the file. `address` points at the field inside a built component, so a list must have its
// final size before its elements are noted. The JSON path is a copy because the shared path string
// is cut back.
struct PendingRef {
    const FieldType* type;
    void* address;
    std::string path, component, resource;
    std::string jsonPath;
};

// A handler call put off for the same reason as a reference: its target may not be built yet. Its
// checks also need the target's components, so nothing is examined before Resolve.
struct PendingCall {
    EventBase* event;
    const Json* call;  // into the document, which outlives resolving
    std::string jsonPath;
};

// Builds the objects of one file in a first pass and connects them in a second. BuildObject,
// BuildComponent and ReadValue walk the JSON, fill plain fields at once and queue references and
// handler calls; Resolve then works through both queues. The first problem throws through Fail and
// leaves half-built objects under roots_ for the caller to destroy. A path reference is looked up
// only among this loader's own roots.
class Loader {
public:
    static constexpr int kMaxDepth = 100;

    Loader(const ContentFileName& file, SceneData& into) : file_(file), into_(into) {}

    [[noreturn]] void Fail(const std::string& jsonPath, const std::string& message) const {
        throw ContentError(file_.str(), jsonPath, message);
    }

    void CheckKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            if (std::none_of(allowed.begin(), allowed.end(), [&](std::string_view k) { return key == k; }))
                Fail(path + "/" + key, "unknown key \"" + key + "\"");
        }
    }

    // CheckKeys and a look-up of each allowed key in one pass: each key's value,
    // or null where it is absent.
    template <std::size_t N>
    std::array<const Json*, N> Members(const Json& obj, const std::string& path,
                                       const std::array<std::string_view, N>& allowed) const {
        // Starts as null pointers, so a key the object lacks stays null. The result follows the
        // order of `allowed`, not that of the file, which lets callers unpack it by position.
        std::array<const Json*, N> found{};
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            std::size_t k = 0;
            while (k < N && key != allowed[k]) ++k;
            if (k == N) Fail(path + "/" + key, "unknown key \"" + key + "\"");
            found[k] = &it.value();
        }
        return found;
    }

    // Creates one object, then its components, then its children, and returns it. `path` is a
    // shared buffer, grown for nested values and back to its entry value on return. `depth` is 1
    // for a root, so a chain of 100 objects loads and the 101st level fails.
    GameObject* BuildObject(const Json& j, std::string& path, Transform* parent, int depth = 1) {
        if (!j.is_object()) Fail(path, "expected an object, got " + Describe(j));
        // Loading, copying and destroying walk hierarchies recursively; a damaged
        // file must not nest deep enough to exhaust the stack.
        if (depth > kMaxDepth) Fail(path, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        static constexpr std::array<std::string_view, 9> kKeys = {
            "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
        // These names are bound by position and must stand in the order of kKeys; a swap would
        // still compile and read the wrong values.
        const auto [name, tag, layer, active, position, rotation, scale, components, children] = Members(j, path, kKeys);
        if (!name || !name->is_string()) Fail(path + "/name", "every object needs a \"name\" string");
        const std::string objectName = name->get<std::string>();
        // FindByPath splits on "/", so a name containing one could not be reached by a path.
        if (objectName.find('/') != std::string::npos) Fail(path + "/name", "a name cannot contain \"/\"");

        EngineState& s = EngineAccess::State();
        GameObject* go = s.store.NewGameObject(objectName);
        // Attached before any other component, so it is the front one that the next line takes.
        // The parent links below already need it.
        EngineAccess::Attach(*go, std::make_unique<Transform>());
        EngineAccess::SetTransform(*go, static_cast<Transform*>(EngineAccess::components(*go).front().get()));
        // Linked before tag, components and children are read, so that when a later step throws,
        // the cleanup that starts from the roots can reach this object. Path lookups start from
        // roots_ as well.
        if (parent) {
            EngineAccess::parentPtr(go->transform()) = parent;
            EngineAccess::childrenOf(*parent).push_back(&go->transform());
        } else {
            EngineAccess::AttachRoot(*go, into_);
            roots_.push_back(go);
        }

        if (const Json* it = tag) {
            if (!it->is_string()) Fail(path + "/tag", "expected a string, got " + Describe(*it));
            go->tag = it->get<std::string>();
        }
        if (const Json* it = layer) {
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31)
                Fail(path + "/layer", "expected a layer from 0 to 31, got " + Describe(*it));
            go->layer = it->get<int>();
        }
        if (const Json* it = active) {
            if (!it->is_boolean()) Fail(path + "/active", "expected true or false, got " + Describe(*it));
            EngineAccess::activeSelf(*go) = it->get<bool>();
        }

        bool transformReplaced = false;
        if (const Json* it = components) {
            if (!it->is_array()) Fail(path + "/components", "expected an array of components");
            for (std::size_t i = 0; i < it->size(); ++i) {
                PathPart part(path, "/components/", i);
                BuildComponent((*it)[i], path, *go, transformReplaced);
            }
        }

        // Read after the components, because one of them may have replaced the transform;
        // position, rotation and scale must land on the one that stays.
        Transform& t = go->transform();
        if (const Json* it = position) {
            PathPart part(path, "/position");
            t.SetLocalPosition(ReadVec3(*it, path));
        }
        if (const Json* it = rotation) {
            PathPart part(path, "/rotation");
            t.SetLocalRotation(ReadRotation(*it, path));
        }
        if (const Json* it = scale) {
            PathPart part(path, "/scale");
            t.SetLocalScale(ReadVec3(*it, path));
        }

        if (const Json* it = children) {
            if (!it->is_array()) Fail(path + "/children", "expected an array of objects");
            for (std::size_t i = 0; i < it->size(); ++i) {
                PathPart part(path, "/children/", i);
                BuildObject((*it)[i], path, &go->transform(), depth + 1);
            }
        }
        return go;
    }

    // Attaches one component and fills its fields. `transformReplaced` belongs to the object being
    // built and is shared by the calls for its components, so a second transform entry is refused;
    // the plain transform made by BuildObject does not count.
    void BuildComponent(const Json& j, std::string& path, GameObject& go, bool& transformReplaced) {
        if (!j.is_object()) Fail(path, "expected a component object, got " + Describe(j));
        static constexpr std::array<std::string_view, 3> kKeys = {"type", "enabled", "fields"};
        const auto [typeIt, enabled, fields] = Members(j, path, kKeys);
        if (!typeIt || !typeIt->is_string()) Fail(path + "/type", "every component needs a \"type\" string");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* info = TypeInfo::Find(typeName);
        if (!info) Fail(path + "/type", "unknown component type \"" + typeName + "\"");
        if (!info->canCreate()) Fail(path + "/type", "component type \"" + typeName + "\" cannot be created");

        Component* component = nullptr;
        if (info->isTransform()) {
            if (transformReplaced) Fail(path + "/type", "an object has only one transform");
            transformReplaced = true;
            std::unique_ptr<Component> made = info->Create();
            component = made.get();
            EngineAccess::ReplaceTransform(go, std::unique_ptr<Transform>(static_cast<Transform*>(made.release())));
        } else {
            component = EngineAccess::Attach(go, info->Create());
        }

        if (const Json* it = enabled) {
            auto* b = dynamic_cast<Behaviour*>(component);
            if (!b) Fail(path + "/enabled", "\"" + typeName + "\" is not a behaviour and has no enabled flag");
            if (!it->is_boolean()) Fail(path + "/enabled", "expected true or false, got " + Describe(*it));
            // Set directly instead of through SetEnabled, so no OnEnable or OnDisable runs from
            // here while the object is still being built.
            EngineAccess::enabledFlag(*b) = it->get<bool>();
        }
        if (const Json* it = fields) {
            if (!it->is_object()) Fail(path + "/fields", "expected an object of field values");
            PathPart fields(path, "/fields/");
            for (auto f = it->begin(); f != it->end(); ++f) {
                // The key is appended before the lookup, so an unknown field is reported under its
                // own path, such as /objects/0/components/1/fields/speed.
                PathPart part(path, f.key());
                const FieldInfo* field = info->FindField(f.key());
                if (!field) Fail(path, "\"" + typeName + "\" has no field \"" + f.key() + "\"");
                ReadValue(*field->type, field->address(*component), f.value(), path, field);
            }
        }
    }

    // The range is tested on the double before narrowing: 1e39 is a valid double but lies above
    // the float maximum of about 3.4e38, so it is refused. Integers are accepted too.
    float ReadNumber(const Json& j, const std::string& path) const {
        if (!j.is_number()) Fail(path, "expected a number, got " + Describe(j));
        double v = j.get<double>();
        if (!std::isfinite(v)) Fail(path, "expected a finite number");
        if (std::fabs(v) > std::numeric_limits<float>::max()) Fail(path, "number out of range for a float");
        return static_cast<float>(v);
    }

    int ReadInt(const Json& j, const std::string& path) const {
        if (!j.is_number_integer()) Fail(path, "expected an integer, got " + Describe(j));
        // Values stored as unsigned must be compared as unsigned: read as long long,
        // 18446744073709551615 would turn into -1 and pass. Values stored as signed take the
        // two-sided test.
        if (j.is_number_unsigned() ? j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                   : j.get<long long>() < std::numeric_limits<int>::min() ||
                                         j.get<long long>() > std::numeric_limits<int>::max())
            Fail(path, "integer out of range");
        return j.get<int>();
    }

    // Two to four numbers.
    struct Numbers {
        std::array<float, 4> value{};
        std::size_t count = 0;
        float operator[](std::size_t i) const { return value[i]; }
        std::size_t size() const { return count; }
    };

    Numbers ReadNumbers(const Json& j, std::string& path, std::size_t minCount, std::size_t maxCount, const char* what) const {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Fail(path, std::string("expected ") + what + ", got " + Describe(j));
        Numbers out;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathPart part(path, "/", i);
            out.value[i] = ReadNumber(j[i], path);
        }
        out.count = j.size();
        return out;
    }

    Vec3 ReadVec3(const Json& j, std::string& path) const {
        auto v = ReadNumbers(j, path, 3, 3, "[x, y, z]");
        return {v[0], v[1], v[2]};
    }

    // Three numbers are Euler degrees; four are a quaternion, which is scaled to unit length, so
    // [0, 0, 0, 2] becomes [0, 0, 0, 1].
    Quat ReadRotation(const Json& j, std::string& path) const {
        auto v = ReadNumbers(j, path, 3, 4, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        if (v.size() == 3) return Quat::Euler(v[0], v[1], v[2]);
        Quat q{v[0], v[1], v[2], v[3]};
        // The dot product is the squared length, so this refuses lengths below about 0.0001,
        // before normalizing would divide by almost nothing.
        if (Quat::Dot(q, q) < 1e-8f) Fail(path, "a quaternion cannot be zero");
        return q.normalized();
    }

    // Decodes "#RRGGBB" or "#RRGGBBAA" into bytes and returns false for other text. `out` may be
    // partly written on failure, so use it only after true. Six digits leave alpha at 255.
    bool ReadHex(const std::string& text, std::uint8_t out[4]) const {
        if (text.size() != 7 && text.size() != 9) return false;
        if (text[0] != '#') return false;
        out[3] = 255;
        // The condition counts the digit pairs after the "#": 7 characters give i = 0 to 2, and 9
        // give 0 to 3. For the pair "8F" the inner loop makes 8, then 8 * 16 + 15 = 143.
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            unsigned value = 0;
            for (int k = 0; k < 2; ++k) {
                char c = text[1 + i * 2 + k];
                value <<= 4;
                if (c >= '0' && c <= '9') value |= unsigned(c - '0');
                else if (c >= 'a' && c <= 'f') value |= unsigned(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
                else return false;
            }
            out[i] = static_cast<std::uint8_t>(value);
        }
        return true;
    }

    // Stores one JSON value at `address`, which must point at a live object of the type that
    // `type` describes, because the casts are unchecked. Lists and records recurse with the
    // addresses of their elements. `field` carries the resource settings of the outer field and
    // may be null. References and events are only queued here.
    void ReadValue(const FieldType& type, void* address, const Json& j, std::string& path, const FieldInfo* field) {
        switch (type.kind) {
            case FieldKind::Int: *static_cast<int*>(address) = ReadInt(j, path); return;
            case FieldKind::Float: *static_cast<float*>(address) = ReadNumber(j, path); return;
            case FieldKind::Bool:
                if (!j.is_boolean()) Fail(path, "expected true or false, got " + Describe(j));
                *static_cast<bool*>(address) = j.get<bool>();
                return;
            case FieldKind::String: {
                if (!j.is_string()) Fail(path, "expected a string, got " + Describe(j));
                std::string value = j.get<std::string>();
                // An empty string is stored without a lookup. Since lists pass `field` down, each
                // string in a list of resources is checked as well.
                if (field && field->resource && !value.empty()) {
                    const std::string full = field->resourceFolder + value;
                    if (!Resources::Exists(full)) Fail(path, "no resource \"" + full + "\" under content/resources");
                }
                *static_cast<std::string*>(address) = std::move(value);
                return;
            }
            case FieldKind::Vec2: {
                auto v = ReadNumbers(j, path, 2, 2, "[x, y]");
                *static_cast<Vec2*>(address) = {v[0], v[1]};
                return;
            }
            case FieldKind::Vec3: *static_cast<Vec3*>(address) = ReadVec3(j, path); return;
            case FieldKind::Vec4: {
                auto v = ReadNumbers(j, path, 4, 4, "[x, y, z, w]");
                *static_cast<Vec4*>(address) = {v[0], v[1], v[2], v[3]};
                return;
            }
            case FieldKind::Quat: *static_cast<Quat*>(address) = ReadRotation(j, path); return;
            case FieldKind::Color: {
                if (j.is_string()) {
                    std::uint8_t c[4];
                    // Bytes become fractions of 255 below: #FF8000 gives about 1, 0.502 and 0,
                    // with alpha 1.
                    if (!ReadHex(j.get<std::string>(), c)) Fail(path, "expected \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(j));
                    *static_cast<Color*>(address) = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
                    return;
                }
                auto v = ReadNumbers(j, path, 3, 4, "[r, g, b] or [r, g, b, a]");
                *static_cast<Color*>(address) = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
                return;
            }
            case FieldKind::Color32: {
                std::uint8_t c[4];
                if (j.is_string()) {
                    if (!ReadHex(j.get<std::string>(), c)) Fail(path, "expected \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(j));
                } else {
                    if (!j.is_array() || j.size() != 4) Fail(path, "expected [r, g, b, a] from 0 to 255, got " + Describe(j));
                    for (int i = 0; i < 4; ++i) {
                        if (!j[i].is_number_integer() || j[i].get<long long>() < 0 || j[i].get<long long>() > 255)
                            Fail(path + "/" + std::to_string(i), "expected an integer from 0 to 255");
                        c[i] = static_cast<std::uint8_t>(j[i].get<int>());
                    }
                }
                *static_cast<Color32*>(address) = {c[0], c[1], c[2], c[3]};
                return;
            }
            case FieldKind::Enum: {
                const EnumInfo* info = FindEnum(type.enumType);
                if (!info) Fail(path, "the field's enum type is not registered (ENGINE_REGISTER_ENUM)");
                if (j.is_string()) {
                    const std::int64_t* v = info->ValueOf(j.get<std::string>());
                    if (!v) Fail(path, "\"" + j.get<std::string>() + "\" is not a value of " + info->name);
                    type.enumSet(address, *v);
                    return;
                }
                if (!j.is_number_integer()) Fail(path, "expected a name of " + info->name + ", got " + Describe(j));
                type.enumSet(address, j.get<std::int64_t>());
                return;
            }
            case FieldKind::Ref: {
                if (j.is_null()) {
                    type.refSet(address, nullptr);
                    return;
                }
                // A plain string is short for {"path": ...}. The object form may add a component
                // type, which then selects the component instead of leaving the choice to the
                // field's type.
                PendingRef ref{&type, address, {}, {}, {}, path};
                if (j.is_string()) {
                    ref.path = j.get<std::string>();
                } else if (j.is_object()) {
                    CheckKeys(j, path, {"path", "component", "resource"});
                    auto p = j.find("path");
                    auto r = j.find("resource");
                    if ((p == j.end()) == (r == j.end())) Fail(path, "a reference has either \"path\" or \"resource\"");
                    if (p != j.end()) {
                        if (!p->is_string()) Fail(path + "/path", "expected a string");
                        ref.path = p->get<std::string>();
                    } else {
                        if (!r->is_string()) Fail(path + "/resource", "expected a string");
                        ref.resource = r->get<std::string>();
                    }
                    if (auto c = j.find("component"); c != j.end()) {
                        if (!c->is_string()) Fail(path + "/component", "expected a type name");
                        ref.component = c->get<std::string>();
                    }
                } else {
                    Fail(path, "expected a reference: a path string, null or {\"path\": ...}, got " + Describe(j));
                }
                if (ref.path.empty() && ref.resource.empty()) Fail(path, "an empty reference path; use null");
                refs_.push_back(std::move(ref));
                return;
            }
            case FieldKind::Event: {
                if (!j.is_array()) Fail(path, "expected an array of handler calls");
                EventBase* event = type.asEvent(address);
                // Cleared here and refilled by ResolveCall in file order, so the file's calls
                // replace persistent calls already on the event.
                event->persistentCalls.clear();
                for (std::size_t i = 0; i < j.size(); ++i) calls_.push_back({event, &j[i], path + "/" + std::to_string(i)});
                return;
            }
            case FieldKind::List: {
                if (!j.is_array()) Fail(path, "expected an array (" + type.typeName + "), got " + Describe(j));
                // Sized once before the elements are read: queued references and events keep
                // element addresses, which a later resize could move.
                type.listResize(address, j.size());
                for (std::size_t i = 0; i < j.size(); ++i) {
                    PathPart part(path, "/", i);
                    ReadValue(*type.element, type.listAt(address, i), j[i], path, field);
                }
                return;
            }
            case FieldKind::Record: {
                if (!j.is_object()) Fail(path, "expected an object (" + type.typeName + "), got " + Describe(j));
                for (auto it = j.begin(); it != j.end(); ++it) {
                    const RecordFieldInfo* sub = nullptr;
                    for (const RecordFieldInfo& f : type.recordFields)
                        if (f.name == it.key()) sub = &f;
                    PathPart part(path, "/", it.key());
                    if (!sub) Fail(path, "unknown field of " + type.typeName);
                    // Null for `field`, so the outer field's resource check is not applied to
                    // strings inside a record.
                    ReadValue(*sub->type, sub->address(address), it.value(), path, nullptr);
                }
                return;
            }
        }
    }

    // Walks from a root by name: "/Canvas/Panel/Button" loses its leading slash, "Canvas" selects
    // the root and "Panel/Button" goes to Transform::Find. A path of one name returns the root
    // itself. Throws when nothing matches, so callers need no null check.
    GameObject* FindByPath(const std::string& path, const std::string& jsonPath) const {
        std::string_view rest = path;
        if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        const auto slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        for (GameObject* root : roots_) {
            if (root->name != first) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
            break;  // the first root of that name is the one paths mean
        }
        Fail(jsonPath, "no object at path \"" + path + "\" in this file");
    }

    static std::string TargetName(const FieldType& type) {
        if (const TypeInfo* info = TypeInfo::Find(type.refType)) return info->name();
        return type.refToGameObject ? "GameObject" : "component of the field's type";
    }

    // Finds the object first, by path in this file or as the root of a template, then the part of
    // it to store. With a component name, the first matching instance is taken and must fit the
    // field; without one, the field's type picks. The field is written only after these checks
    // pass.
    void ResolveRef(const PendingRef& ref) {
        GameObject* go = nullptr;
        if (!ref.resource.empty()) go = LoadTemplateOrThrow(ref.resource, file_, ref.jsonPath);
        else go = FindByPath(ref.path, ref.jsonPath);
        auto where = [&] { return ref.resource.empty() ? "\"" + ref.path + "\"" : "resource \"" + ref.resource + "\""; };
        Object* target = nullptr;
        if (!ref.component.empty()) {
            const TypeInfo* info = TypeInfo::Find(ref.component);
            if (!info) Fail(ref.jsonPath, "unknown component type \"" + ref.component + "\"");
            for (const auto& c : go->components())
                if (info->IsInstance(*c)) {
                    target = c.get();
                    break;
                }
            if (!target) Fail(ref.jsonPath, where() + " has no " + ref.component);
            if (!ref.type->refAccepts(*target)) Fail(ref.jsonPath, ref.component + " does not fit a reference to " + TargetName(*ref.type));
        } else {
            target = ref.type->refPick(*go);
            if (!target) Fail(ref.jsonPath, where() + " has no " + TargetName(*ref.type));
        }
        ref.type->refSet(ref.address, target);
    }

    // Checks a handler call at load against the target's components and the registered method, so
    // that a wrong name or argument kind is reported with its place in the file. The call joins
    // the event only at the end; a throw before that adds nothing.
    void ResolveCall(const PendingCall& pending) {
        const Json& j = *pending.call;
        const std::string& path = pending.jsonPath;
        if (!j.is_object()) Fail(path, "expected a handler call object");
        CheckKeys(j, path, {"target", "component", "method", "argument", "dynamic"});
        auto str = [&](const char* key) {
            auto it = j.find(key);
            if (it == j.end() || !it->is_string()) Fail(path + "/" + key, std::string("a handler call needs a \"") + key + "\" string");
            return it->get<std::string>();
        };
        PersistentCall call;
        const std::string targetPath = str("target");
        call.component = str("component");
        call.method = str("method");
        GameObject* target = FindByPath(targetPath, path + "/target");
        const TypeInfo* info = TypeInfo::Find(call.component);
        if (!info) Fail(path + "/component", "unknown component type \"" + call.component + "\"");
        bool has = std::any_of(target->components().begin(), target->components().end(),
                               [&](const auto& c) { return info->IsInstance(*c); });
        if (!has) Fail(path + "/component", "\"" + targetPath + "\" has no " + call.component);
        const MethodInfo* method = info->FindMethod(call.method);
        if (!method) Fail(path + "/method", call.component + " has no registered method \"" + call.method + "\"");
        call.target = target;
        if (auto d = j.find("dynamic"); d != j.end()) {
            if (!d->is_boolean()) Fail(path + "/dynamic", "expected true or false");
            call.dynamic = d->get<bool>();
        }
        auto arg = j.find("argument");
        // A dynamic call forwards the event's own value, so the kinds must agree. The one
        // difference allowed is an int event feeding a float method; the other way round is
        // refused.
        if (call.dynamic) {
            if (arg != j.end()) Fail(path + "/argument", "a dynamic call takes the widget's value, not an argument");
            ArgKind value = pending.event->valueKind();
            bool fits = method->argument == value || (method->argument == ArgKind::Float && value == ArgKind::Int);
            // The second test catches an event without a value paired with a method without an
            // argument: their kinds are equal, yet there is nothing to forward.
            if (!fits || method->argument == ArgKind::None)
                Fail(path + "/method", call.method + " takes " + ToString(method->argument) + " but this event passes " + ToString(value));
        } else if (method->argument == ArgKind::None) {
            if (arg != j.end()) Fail(path + "/argument", call.method + " takes no argument");
        } else {
            if (arg == j.end()) Fail(path, call.method + " needs an argument (" + ToString(method->argument) + ")");
            const std::string argPath = path + "/argument";
            // The method's declared kind decides how the JSON is read, not the look of the value,
            // so 5 for a float method is stored as 5.0f.
            switch (method->argument) {
                case ArgKind::Int:
                    call.argument = ReadInt(*arg, argPath);
                    break;
                case ArgKind::Float: call.argument = ReadNumber(*arg, argPath); break;
                case ArgKind::Bool:
                    if (!arg->is_boolean()) Fail(argPath, "expected true or false, got " + Describe(*arg));
                    call.argument = arg->get<bool>();
                    break;
                case ArgKind::String:
                    if (!arg->is_string()) Fail(argPath, "expected a string, got " + Describe(*arg));
                    call.argument = arg->get<std::string>();
                    break;
                case ArgKind::None: break;
            }
        }
        pending.event->persistentCalls.push_back(std::move(call));
    }

    // Run once, after the file's objects are all built. Resolving a resource reference can load
    // another file, which gets a Loader of its own.
    void Resolve() {
        for (const PendingRef& r : refs_) ResolveRef(r);
        for (const PendingCall& c : calls_) ResolveCall(c);
    }

    std::vector<GameObject*>& roots() { return roots_; }

private:
    const ContentFileName& file_;
    SceneData& into_;
    std::vector<GameObject*> roots_;
    std::vector<PendingRef> refs_;
    std::vector<PendingCall> calls_;
};

// A content file's JSON and the arena its nodes live in.
struct ContentDocument {
    ContentDocument() = default;
    // The destructor body runs before the members are destroyed, so the nodes are released while
    // the arena still exists.
    ~ContentDocument() { ReleaseContentJson(root); }
    ContentDocument(const ContentDocument&) = delete;
    ContentDocument& operator=(const ContentDocument&) = delete;

    JsonArena arena;  // first, so it outlives the nodes
    Json root;
};

void ParseJsonText(std::string_view text, const ContentFileName& name, ContentDocument& doc) {
    const JsonArenaScope scope(doc.arena);
    // The quick parser only reports success or failure. On failure the full parser reads the text
    // again and either accepts it or supplies the error message.
    if (ParseJsonQuick(text, doc.root)) return;
    try {
        doc.root = Json::parse(text);
    } catch (const Json::exception& e) {  // also a number too large for any type
        throw ContentError(name.str(), "", std::string("invalid JSON: ") + e.what());
    }
}

void ReadJsonFile(const std::filesystem::path& file, const ContentFileName& name, ContentDocument& doc) {
    const std::optional<std::string> text = ReadContentText(file);
    if (!text) throw ContentError(name.str(), "", "cannot read the file");
    ParseJsonText(*text, name, doc);
}

// Resource paths whose objects are being built, shared by nested loads. It is a plain static set
// without a lock, so template loading has to stay on one thread.
std::set<std::string>& TemplatesLoading() {
    static std::set<std::string> loading;
    return loading;
}

// Builds the roots, runs afterBuild, then resolves, in that order: afterBuild sees built objects
// whose queued references are still open, which is when a template enters the cache. On an
// exception the roots made so far are destroyed and the exception goes on to the caller. `doc`
// must stay unchanged throughout, as queued calls point into it.
std::vector<GameObject*> LoadContentDocument(const Json& doc, const ContentFileName& name, ContentKind kind,
                                             SceneData& into,
                                             const std::function<void(const std::vector<GameObject*>&)>& afterBuild) {
    Loader loader(name, into);
    try {
        if (!doc.is_object()) loader.Fail("", "expected a JSON object");
        if (kind == ContentKind::Scene) {
            loader.CheckKeys(doc, "", {"objects"});
            auto it = doc.find("objects");
            if (it == doc.end() || !it->is_array()) loader.Fail("/objects", "a scene needs an \"objects\" array");
            std::string path;
            for (std::size_t i = 0; i < it->size(); ++i) {
                PathPart part(path, "/objects/", i);
                loader.BuildObject((*it)[i], path, nullptr);
            }
        } else {
            loader.CheckKeys(doc, "", {"object"});
            auto it = doc.find("object");
            if (it == doc.end()) loader.Fail("/object", "a template needs one \"object\"");
            std::string path = "/object";
            loader.BuildObject(*it, path, nullptr);
        }
        if (afterBuild) afterBuild(loader.roots());
        loader.Resolve();
    } catch (...) {
        for (GameObject* root : loader.roots())
            if (EngineAccess::State().store.Resolve(root->handle()) == root) EngineAccess::DestroyNow(*root);
        throw;
    }
    return loader.roots();
}

}  // namespace

std::vector<GameObject*> LoadContentFile(const std::filesystem::path& file, ContentKind kind, SceneData& into,
                                         const std::function<void(const std::vector<GameObject*>&)>& afterBuild) {
    const ContentFileName name = ContentFileName::Of(file);
    ContentDocument doc;
    ReadJsonFile(file, name, doc);
    return LoadContentDocument(doc.root, name, kind, into, afterBuild);
}

// Returns the root of the template at `path`, from the cache while its handle still resolves and
// from the file otherwise, so a destroyed template is loaded again. The last two parameters name
// the place that asked, for errors about the resource path itself. Problems inside the template
// are reported under its own file name.
GameObject* LoadTemplateOrThrow(const std::string& path, const ContentFileName& fileForErrors,
                                const std::string& jsonPathForErrors) {
    EngineState& s = EngineAccess::State();
    if (auto it = s.resourceCache.find(path); it != s.resourceCache.end())
        if (auto* go = static_cast<GameObject*>(s.store.Resolve(it->second))) return go;
    const std::filesystem::path file = s.engine.contentDirectory() / "resources" / (path + ".json");
    std::error_code ec;
    if (path.empty() || path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file, ec))
        throw ContentError(fileForErrors.str(), jsonPathForErrors, "no resource \"" + path + "\" under content/resources");
    if (TemplatesLoading().count(path))
        throw ContentError(fileForErrors.str(), jsonPathForErrors,
                           "resource \"" + path + "\" refers back to itself while loading");
    // Marks the path until its objects are built. Each way out has to erase it, or a later load of
    // the same template would be reported as referring to itself.
    TemplatesLoading().insert(path);
    try {
        auto roots = LoadContentFile(file, ContentKind::Template, *s.templates, [&](const std::vector<GameObject*>& built) {
            // Cached before references resolve, so a template can refer to itself.
            s.resourceCache[path] = built.front()->handle();
            // From here a reference back to this template is answered from the cache, so the mark
            // can go: A may refer to B and B to A.
            TemplatesLoading().erase(path);
        });
        TemplatesLoading().erase(path);
        return roots.front();
    } catch (...) {
        TemplatesLoading().erase(path);
        // The failed load destroys the object it built, so a cached handle to it must go too.
        s.resourceCache.erase(path);
        throw;
    }
}

// Loads a file into a scratch scene and destroys the result; a problem shows as the exception.
// This load itself caches nothing, but templates the file refers to go through LoadTemplateOrThrow
// and do get cached.
void CheckContentFile(const std::filesystem::path& file) {
    EngineState& s = EngineAccess::State();
    const ContentFileName name = ContentFileName::Of(file);
    ContentDocument parsed;
    ReadJsonFile(file, name, parsed);
    const Json& doc = parsed.root;
    // The folder says what a file must be, so a template saved under scenes/ is caught here
    // and not first by LoadScene.
    ContentKind kind = doc.is_object() && doc.contains("object") ? ContentKind::Template : ContentKind::Scene;
    std::error_code ec;
    const auto rel = std::filesystem::relative(file, s.engine.contentDirectory(), ec);
    // The first part of the relative path decides: scenes/level1.json must be a scene whatever its
    // keys say. A file outside both folders keeps the kind taken from its keys.
    if (!ec && !rel.empty()) {
        const std::string top = rel.begin()->string();
        if (top == "scenes") kind = ContentKind::Scene;
        else if (top == "resources") kind = ContentKind::Template;
    }
    SceneData* scratch = s.NewScene("(content check)", false);
    try {
        auto roots = LoadContentDocument(doc, name, kind, *scratch, {});
        for (GameObject* root : roots)
            if (s.store.Resolve(root->handle()) == root) EngineAccess::DestroyNow(*root);
    } catch (...) {
        s.DeleteScene(scratch);
        throw;
    }
    s.DeleteScene(scratch);
}

// Returns at most one error for each file, since checking a file stops at its first ContentError.
// Exceptions of other types are not caught here and end the whole check.
std::vector<ContentError> CheckAllContent() {
    EngineState& s = EngineAccess::State();
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"scenes", "resources"}) {
        const std::filesystem::path dir = s.engine.contentDirectory() / folder;
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory iteration order is unspecified; sorting makes the order of the errors repeatable.
    std::sort(files.begin(), files.end());
    std::vector<ContentError> errors;
    for (const auto& f : files) {
        try {
            CheckContentFile(f);
        } catch (const ContentError& e) {
            errors.push_back(e);
        }
    }
    return errors;
}

}  // namespace engine
