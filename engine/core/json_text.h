#pragma once
// JSON text to nlohmann::json for content files, which every scene load reads.
// Users link nlohmann_json themselves.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Where a content document's nodes live: a scene's document is tens of
// thousands of small nodes, which the heap would hand out and take back one by
// one, leaving its free lists to be consolidated on the next large request.
// Everything goes at once with the arena.
class JsonArena {
public:
    JsonArena() = default;
    ~JsonArena();
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

    void* Allocate(std::size_t bytes, std::size_t align);

private:
    // Below the heap's mapping threshold: blocks come from the heap and go back
    // to it, so what the next allocations take has been touched already.
    static constexpr std::size_t kBlock = std::size_t(64) << 10;
    std::vector<void*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// While one lives, ContentJson values made on this thread take their memory
// from `arena`; scopes nest.
class JsonArenaScope {
public:
    explicit JsonArenaScope(JsonArena& arena);
    ~JsonArenaScope();
    JsonArenaScope(const JsonArenaScope&) = delete;
    JsonArenaScope& operator=(const JsonArenaScope&) = delete;

private:
    JsonArena* previous_;
};

// Throws std::logic_error when no arena is current.
void* AllocateInCurrentArena(std::size_t bytes, std::size_t align);

template <class T>
struct ArenaAllocator {
    using value_type = T;
    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateInCurrentArena(n * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept {}  // the arena's memory goes with the arena
    template <class U>
    bool operator==(const ArenaAllocator<U>&) const noexcept {
        return true;
    }
};

// A content file's document: made while its arena is current (JsonArenaScope),
// destroyed before the arena, and read, not changed, in between.
using ContentJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                         ArenaAllocator>;

// Parses `text` to what nlohmann::json::parse(text) gives (the same values and
// number kinds, the last of repeated keys), several times faster. Returns false
// for anything it does not take: any error, a byte-order mark, nesting past a
// bound, a number beyond a double's range. The caller then parses with
// nlohmann, whose result or error message stands.
bool ParseJsonQuick(std::string_view text, nlohmann::json& out);
bool ParseJsonQuick(std::string_view text, ContentJson& out);

// Ends everything in `doc`, which becomes null, without nlohmann's teardown: the
// containers' memory is their arena's, which must be freed after, so only the
// strings, whose text is the heap's, are destroyed.
void ReleaseContentJson(ContentJson& doc);

// nlohmann::json::parse(text, nullptr, false): the document, or a discarded
// value when the text is not JSON.
nlohmann::json ParseJsonOrDiscarded(std::string_view text);

}  // namespace engine
