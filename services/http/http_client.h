#pragma once
// HttpClient: form posts, GET and PUT of bytes, over HTTP or HTTPS, run off the
// main thread. A request returns an HttpCall at once; its result is handed over
// in the next frame's BeginFrame, on the main thread, so a sequence can
// `co_await call.operation()` and then read `call.response()`. Each request
// runs at once on a thread of the client's: an idle one, else a new one; the
// threads are kept for later requests, so the main thread never waits for
// one to end.
//
// HTTPS always checks the server's certificate chain and host name, against
// the system's trusted authorities or the file named in the settings; there is
// no switch to turn that off.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/subsystem.h"

namespace services {

struct HttpRequest {
    std::string method = "GET";                                 // "GET", "POST" or "PUT"
    std::string url;                                            // http:// or https://, host, optional port, path
    std::vector<std::pair<std::string, std::string>> form;      // a POST of these fields, in order, when not empty
    std::string body;                                           // otherwise the body sent with POST and PUT
    std::string contentType = "application/octet-stream";
};

struct HttpResponse {
    bool transportOk = false;  // false: no answer (connection, certificate, timeout, size)
    int status = 0;            // HTTP status when transportOk
    std::string body;
    std::string error;         // why, when the request did not succeed; empty otherwise

    // A reply arrived with a 2xx status.
    bool succeeded() const { return transportOk && status >= 200 && status < 300; }
};

struct HttpClientSettings {
    std::string caCertificateFile;                   // PEM; empty: the system's trusted authorities
    int connectTimeoutSeconds = 10;
    int readTimeoutSeconds = 30;
    std::size_t maxResponseBytes = 16u << 20;        // a longer body fails the request
};

// The parts of an address the client connects to; empty when it is not one.
struct HttpUrl {
    bool https = false;
    std::string host;
    int port = 0;
    std::string path;  // with its query; "/" when none
};
std::optional<HttpUrl> ParseHttpUrl(std::string_view url);

// Percent-encoding of one form field or query value.
std::string UrlEncode(std::string_view text);
// application/x-www-form-urlencoded, fields in order.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

class HttpCall {
public:
    const engine::AsyncOperation& operation() const { return operation_; }
    bool isDone() const { return operation_.isDone(); }
    // Valid once the operation is done.
    const HttpResponse& response() const { return *response_; }

private:
    friend class HttpClient;
    engine::AsyncOperation operation_;
    std::shared_ptr<HttpResponse> response_ = std::make_shared<HttpResponse>();
};

class HttpClient final : public engine::Subsystem {
public:
    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient() override;  // waits for requests under way; their results are dropped

    // The current Engine's client, made with default settings on first use.
    static HttpClient& Current();

    const HttpClientSettings& settings() const { return settings_; }
    void SetSettings(HttpClientSettings settings);

    HttpCall Send(HttpRequest request);
    HttpCall Get(std::string url);
    HttpCall PostForm(std::string url, std::vector<std::pair<std::string, std::string>> fields);
    HttpCall Put(std::string url, std::string body, std::string contentType = "application/octet-stream");

    // Runs a request on the calling thread (the workers use it; so do servers' tests).
    static HttpResponse Perform(const HttpRequest& request, const HttpClientSettings& settings);

    void BeginFrame() override;

    // Waits until a request has finished since the last BeginFrame, or until
    // `until`; true when one has. Lets a caller that must wait for an answer
    // outside the frames wake as soon as it comes.
    bool WaitForAnswer(std::chrono::steady_clock::time_point until);

private:
    struct Finished {
        HttpCall call;
        HttpResponse response;
    };

    struct Job {
        HttpCall call;
        HttpRequest request;
        HttpClientSettings settings;
    };

    void Work();

    HttpClientSettings settings_;
    std::mutex mutex_;
    std::condition_variable answered_;  // a request finished
    std::condition_variable queued_;    // a job came, or the client ends
    std::vector<Finished> finished_;    // guarded by mutex_
    std::deque<Job> jobs_;              // guarded by mutex_
    int idle_ = 0;                      // threads waiting for a job; guarded by mutex_
    bool stopping_ = false;             // guarded by mutex_
    std::vector<std::thread> threads_;  // main thread only
};

}  // namespace services
