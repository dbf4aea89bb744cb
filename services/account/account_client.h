#pragma once
// AccountClient: the game's side of the account service. Requests run off the
// main thread on the HTTP client; their results come back through Poll, which
// the owner calls once a frame, so every callback runs on the main thread. The
// session ticket of the last login is kept in memory only and sent with every
// later call.

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/http/http_client.h"

namespace services::account {

struct AccountResult {
    bool ok = false;
    int status = 0;        // HTTP status; 0 when no answer came
    int errorCode = 0;     // the service's error code, when it sent one
    std::string error;     // the service's error name, or why no answer came
    std::string errorMessage;
    nlohmann::json data;   // the answer's "data" when ok

    // One line for the log: name, code and message.
    std::string ErrorReport() const;
};

// Reads one reply of the service into a result.
AccountResult ReadAccountReply(const HttpResponse& response);

class AccountClient {
public:
    using Done = std::function<void(const AccountResult&)>;
    using BytesDone = std::function<void(const HttpResponse&)>;

    explicit AccountClient(std::string serviceUrl) : serviceUrl_(std::move(serviceUrl)) {}

    const std::string& serviceUrl() const { return serviceUrl_; }
    bool HasSession() const { return !session_.empty(); }
    void SetSession(std::string ticket) { session_ = std::move(ticket); }
    const std::string& session() const { return session_; }

    // POSTs `body` to `operation` ("/Client/GetTime"), with the session.
    void Call(const std::string& operation, nlohmann::json body, Done done);
    // Plain transfers to the addresses the service hands out.
    void PutBytes(std::string url, std::string bytes, BytesDone done);
    void GetBytes(std::string url, BytesDone done);

    // Runs the callbacks of the requests finished by now; call once a frame.
    void Poll();
    std::size_t pending() const { return pending_.size(); }

private:
    struct Pending {
        HttpCall call;
        BytesDone done;
    };

    std::string serviceUrl_;
    std::string session_;
    std::vector<Pending> pending_;
};

}  // namespace services::account
