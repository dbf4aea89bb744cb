#pragma once
// Shared assets (meshes, materials, textures, clips) by key. Components keep a
// key string in their registered fields, so content, Instantiate and the content
// check handle assets like any other field, and resolve it here when they use it.
//
// A key is a path under content/resources without its extension
// ("Materials/CarPaintGeneric"), loaded once and kept for the run, or the key the
// table gave an asset made at run time ("#12 CarPaintGeneric(Clone)"), which
// resolves for as long as something still holds that asset.

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class AssetTable {
public:
    // Loads the asset of a content key; null when there is none (the loader logs why).
    using Loader = std::function<std::shared_ptr<T>(std::string_view key)>;

    explicit AssetTable(Loader loader) : loader_(std::move(loader)) {}

    // Null, quietly, for an empty key; null after one logged failure otherwise.
    std::shared_ptr<T> Find(std::string_view key) {
        if (key.empty()) return nullptr;
        if (auto it = kept_.find(key); it != kept_.end()) return it->second;
        if (auto it = runtime_.find(key); it != runtime_.end()) return it->second.lock();
        if (key.front() == '#' || failed_.find(key) != failed_.end()) return nullptr;
        std::shared_ptr<T> loaded = loader_ ? loader_(key) : nullptr;
        if (!loaded) {
            failed_.emplace(std::string(key), true);
            return nullptr;
        }
        keys_[loaded.get()] = std::string(key);
        kept_.emplace(std::string(key), loaded);
        return loaded;
    }

    // Makes `key` name `asset` for the rest of the run (built-ins, test fixtures).
    void Add(std::string key, std::shared_ptr<T> asset) {
        if (!asset) return;
        keys_[asset.get()] = key;
        failed_.erase(key);
        kept_[std::move(key)] = std::move(asset);
    }

    // The key that resolves to `asset`, giving one to an asset made at run time. Empty for null.
    std::string KeyOf(const std::shared_ptr<T>& asset) {
        if (!asset) return {};
        if (auto it = keys_.find(asset.get()); it != keys_.end() && Find(it->second) == asset) return it->second;
        if (++sinceSweep_ > 256) Sweep();
        std::string key = "#" + std::to_string(next_++) + " " + asset->name;
        runtime_[key] = asset;
        keys_[asset.get()] = key;
        return key;
    }

    bool IsContentKey(std::string_view key) const { return !key.empty() && key.front() != '#'; }

private:
    // Forgets run-time assets nobody holds any more.
    void Sweep() {
        sinceSweep_ = 0;
        for (auto k = keys_.begin(); k != keys_.end();) {
            auto r = runtime_.find(k->second);
            k = r != runtime_.end() && r->second.expired() ? keys_.erase(k) : std::next(k);
        }
        std::erase_if(runtime_, [](const auto& entry) { return entry.second.expired(); });
    }

    Loader loader_;
    std::map<std::string, std::shared_ptr<T>, std::less<>> kept_;
    std::map<std::string, std::weak_ptr<T>, std::less<>> runtime_;
    std::map<std::string, bool, std::less<>> failed_;
    std::unordered_map<const T*, std::string> keys_;
    long long next_ = 1;
    int sinceSweep_ = 0;
};

// What a component keeps of the run-time assets its key fields name. Such a key
// resolves only while something holds the asset, so a renderer whose own material
// copy nobody else keeps would lose it; the component holds them here instead.
// Content assets stay loaded for the run and need no holding.
template <class T>
class AssetHold {
public:
    // Holds the run-time assets `keys` name now, and lets go of any others.
    void Update(AssetTable<T>& table, std::span<const std::string> keys) {
        std::vector<std::shared_ptr<T>> next;              // resolved before the old ones go
        for (const std::string& key : keys)
            if (!key.empty() && !table.IsContentKey(key))
                if (auto asset = table.Find(key)) next.push_back(std::move(asset));
        held_.swap(next);
    }
    void Update(AssetTable<T>& table, const std::string& key) { Update(table, std::span<const std::string>(&key, 1)); }

private:
    std::vector<std::shared_ptr<T>> held_;
};

}  // namespace engine
