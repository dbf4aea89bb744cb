#pragma once
// Client side of the advertising network: initialise with a game identifier,
// load a unit, show it; every outcome comes back through callbacks on the main
// thread, never inside the call that asked. AdNetwork() is the client every
// ad component uses: the HTTP client of the ad service named by
// SetAdServiceUrl, or, while none is set, one whose every request fails.

#include <functional>
#include <string>
#include <string_view>

namespace services {

enum class AdShowCompletion { Completed, Skipped, Unknown };

struct AdLoadCallbacks {
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, const std::string& error, const std::string& message)> failed;
};

struct AdShowCallbacks {
    std::function<void(const std::string& unit, const std::string& error, const std::string& message)> failed;
    std::function<void(const std::string& unit)> started;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit, AdShowCompletion state)> completed;
};

struct AdInitCallbacks {
    std::function<void()> completed;
    std::function<void(const std::string& error, const std::string& message)> failed;
};

class AdNetworkClient {
public:
    virtual ~AdNetworkClient() = default;
    virtual void Initialize(const std::string& gameId, bool testMode, AdInitCallbacks callbacks) = 0;
    virtual bool isInitialized() const = 0;
    virtual void Load(const std::string& unit, AdLoadCallbacks callbacks) = 0;
    virtual void Show(const std::string& unit, AdShowCallbacks callbacks) = 0;
};

// The current Engine's client.
AdNetworkClient& AdNetwork();

}  // namespace services
