/*
 * Sends HTTP requests on worker threads and delivers the answers on the thread that calls
 * BeginFrame. Send queues a job, Work takes it and runs the blocking Perform, and the answer waits
 * in finished_ until BeginFrame stores it and completes the call. mutex_ guards jobs_, finished_,
 * idle_ and stopping_; threads_ and settings_ are changed outside it, so Send and SetSettings
 * belong on one thread.
 */
#include "services/http/http_client.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/engine.h"

namespace services {

namespace {

bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

// Encodes byte by byte, with a space as + in the form style: "a b/c" becomes a+b%2Fc, the slash
// being 0x2F, so digits 2 and 15. Taking bytes as unsigned keeps c >> 4 within the table for
// values above 127.
void AppendEncoded(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

HttpResponse Failure(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

}  // namespace

// Splits off the scheme, then the authority up to the first / or ?, then the port. An authority of
// [::1]:8080 gives the host ::1, without brackets, and the port 8080.
std::optional<HttpUrl> ParseHttpUrl(std::string_view url) {
    HttpUrl out;
    if (url.starts_with("https://")) {
        out.https = true;
        url.remove_prefix(8);
    } else if (url.starts_with("http://")) {
        url.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    std::size_t slash = url.find_first_of("/?");
    std::string_view authority = url.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    out.port = out.https ? 443 : 80;
    std::string_view host = authority;
    if (authority.front() == '[') {  // an IPv6 literal
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':') return std::nullopt;
    } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        authority.remove_prefix(colon);
    } else {
        authority = {};
    }
    // By now authority holds only what follows the host: nothing, or a colon and the port.
    // from_chars must use up the digits, so "80x" and a bare colon are refused, as are 0 and
    // 65536.
    if (!authority.empty()) {  // ":port"
        std::string_view digits = authority.substr(1);
        int port = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
            return std::nullopt;
        out.port = port;
    }
    if (host.empty()) return std::nullopt;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == ':')) return std::nullopt;
    out.host = std::string(host);
    // A request path must start with a slash, so a query that follows the host directly, as in
    // ?q=1, becomes /?q=1.
    out.path = rest.front() == '?' ? "/" + std::string(rest) : std::string(rest);
    return out;
}

std::string UrlEncode(std::string_view text) {
    std::string out;
    AppendEncoded(out, text);
    return out;
}

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        AppendEncoded(out, name);
        out += '=';
        AppendEncoded(out, value);
    }
    return out;
}

// Works only from its arguments, so workers run it without the lock. Failures come back as a
// response with an error; transportOk is set here only once an HTTP reply has arrived, whatever
// its status.
HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpClientSettings& settings) {
    std::optional<HttpUrl> url = ParseHttpUrl(request.url);
    if (!url) return Failure("not an http or https address: " + request.url);
    if (request.method != "GET" && request.method != "POST" && request.method != "PUT")
        return Failure("unsupported method " + request.method);

    std::unique_ptr<httplib::ClientImpl> client;
    if (url->https) {
        auto tls = std::make_unique<httplib::SSLClient>(url->host, url->port);
        tls->enable_server_certificate_verification(true);
        if (!settings.caCertificateFile.empty()) tls->set_ca_cert_path(settings.caCertificateFile);
        client = std::move(tls);
    } else {
        client = std::make_unique<httplib::ClientImpl>(url->host, url->port);
    }
    client->set_connection_timeout(settings.connectTimeoutSeconds);
    client->set_read_timeout(settings.readTimeoutSeconds);
    client->set_write_timeout(settings.readTimeoutSeconds);
    client->set_keep_alive(false);

    httplib::Request req;
    req.method = request.method;
    req.path = url->path;
    if (request.method != "GET") {
        if (!request.form.empty()) {
            req.body = EncodeForm(request.form);
            req.set_header("Content-Type", "application/x-www-form-urlencoded");
        } else {
            req.body = request.body;
            req.set_header("Content-Type", request.contentType);
        }
    }
    HttpResponse out;
    bool tooLarge = false;
    req.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        // The size is checked before each piece is added: with a limit of 1000 and 900 held, a
        // piece of 200 is refused. Returning false makes httplib give up the transfer and send
        // report failure, which is why tooLarge is looked at before sent.
        if (out.body.size() + length > settings.maxResponseBytes) {
            tooLarge = true;
            return false;
        }
        out.body.append(data, length);
        return true;
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    bool sent = client->send(req, res, error);
    if (tooLarge) return Failure("the reply is larger than " + std::to_string(settings.maxResponseBytes) + " bytes");
    if (!sent) {
        std::string why = httplib::to_string(error);
        if (url->https && error == httplib::Error::SSLServerVerification)
            why += " (the server's certificate is not trusted for " + url->host + ")";
        return Failure(why);
    }
    out.transportOk = true;
    out.status = res.status;
    if (!out.succeeded()) out.error = "HTTP " + std::to_string(res.status);
    return out;
}

HttpClient::HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}

HttpClient::~HttpClient() {
    {
        // Set under the lock so that a worker about to wait cannot miss it. Workers leave only
        // once jobs_ is empty, so queued requests are still performed before the joins return.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_) t.join();  // the requests under way finish first
}

HttpClient& HttpClient::Current() { return engine::Engine::Current().GetOrAddSubsystem<HttpClient>(); }

// Each job carries its own copy of the settings, so a change reaches only requests sent
// afterwards.
void HttpClient::SetSettings(HttpClientSettings settings) { settings_ = std::move(settings); }

void HttpClient::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // The wait ends with no job only when stopping_ is set.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Holding the lock during the request would block Send, BeginFrame and the other workers.
        lock.unlock();
        HttpResponse response = Perform(job.request, job.settings);
        lock.lock();
        finished_.push_back(Finished{std::move(job.call), std::move(response)});
        answered_.notify_all();
    }
}

HttpCall HttpClient::Send(HttpRequest request) {
    HttpCall call;
    bool more;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{call, std::move(request), settings_});
        // Every request starts at once, as many as are under way.
        more = idle_ < static_cast<int>(jobs_.size());
    }
    // A worker counts as idle until it wakes, but its job stays in jobs_ as long, so the
    // comparison holds: with 2 idle and 3 queued, another thread is started.
    if (more) threads_.emplace_back([this] { Work(); });
    queued_.notify_one();
    return call;
}

HttpCall HttpClient::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return Send(std::move(r));
}

HttpCall HttpClient::PostForm(std::string url, std::vector<std::pair<std::string, std::string>> fields) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.form = std::move(fields);
    return Send(std::move(r));
}

HttpCall HttpClient::Put(std::string url, std::string body, std::string contentType) {
    HttpRequest r;
    r.method = "PUT";
    r.url = std::move(url);
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return Send(std::move(r));
}

// True means an answer is waiting, not delivered: its call completes at the next BeginFrame. False
// means the time ran out first.
bool HttpClient::WaitForAnswer(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    return answered_.wait_until(lock, until, [this] { return !finished_.empty(); });
}

void HttpClient::BeginFrame() {
    std::vector<Finished> finished;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that completions run without the lock; one that calls Send would
        // otherwise lock mutex_ twice.
        finished.swap(finished_);
    }
    // The response is stored before the operation ends, so whoever is told of the end can read it
    // at once.
    for (Finished& f : finished) {
        *f.call.response_ = std::move(f.response);
        if (f.call.response_->succeeded())
            f.call.operation_.Complete();
        else
            f.call.operation_.Fail(f.call.response_->error);
    }
}

}  // namespace services
