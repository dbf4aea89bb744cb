/*
 * Sends JSON calls and raw byte transfers over HTTP and reads service replies into one result
 * shape. Call, PutBytes and GetBytes put the request and its callback on a shared pending list;
 * Poll takes out the finished ones and runs their callbacks, so nothing is delivered unless Poll
 * keeps being called. Call wraps its callback so that the response passes through ReadAccountReply
 * first, while byte transfers hand over the HTTP response as it is.
 */
#include "services/account/account_client.h"

#include <utility>

namespace services::account {

std::string AccountResult::ErrorReport() const {
    // "NameNotAvailable" with code 1058 and message "name taken" reads "NameNotAvailable (1058):
    // name taken"; a code of 0 and an empty message are left out.
    std::string report = error.empty() ? std::string("error") : error;
    if (errorCode != 0) report += " (" + std::to_string(errorCode) + ")";
    if (!errorMessage.empty()) report += ": " + errorMessage;
    return report;
}

AccountResult ReadAccountReply(const HttpResponse& response) {
    AccountResult r;
    if (!response.transportOk) {
        r.error = response.error.empty() ? std::string("no answer from the account service") : response.error;
        return r;
    }
    r.status = response.status;
    // With exceptions off, bad JSON gives a discarded value, so an HTML error page becomes an
    // error result rather than a throw.
    nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        r.error = "the account service answered HTTP " + std::to_string(response.status) + " without JSON";
        return r;
    }
    // A success status without a data object falls through to the error path, so ok means that
    // data is an object.
    if (response.succeeded() && body.contains("data") && body["data"].is_object()) {
        r.ok = true;
        r.data = std::move(body["data"]);
        return r;
    }
    auto text = [&](const char* key) {
        auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    r.error = text("error");
    if (r.error.empty()) r.error = "HTTP " + std::to_string(response.status);
    if (auto it = body.find("errorCode"); it != body.end() && it->is_number_integer()) r.errorCode = it->get<int>();
    r.errorMessage = text("errorMessage");
    return r;
}

void AccountClient::Call(const std::string& operation, nlohmann::json body, Done done) {
    // Anything but an object, null included, is replaced, because the ticket is added by key.
    if (!body.is_object()) body = nlohmann::json::object();
    if (!session_.empty()) body["SessionTicket"] = session_;
    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl_ + operation;
    request.body = body.dump();
    request.contentType = "application/json";
    HttpCall call = HttpClient::Current().Send(std::move(request));
    pending_.push_back({std::move(call), [done = std::move(done)](const HttpResponse& response) {
                            if (done) done(ReadAccountReply(response));
                        }});
}

void AccountClient::PutBytes(std::string url, std::string bytes, BytesDone done) {
    pending_.push_back({HttpClient::Current().Put(std::move(url), std::move(bytes)), std::move(done)});
}

void AccountClient::GetBytes(std::string url, BytesDone done) {
    pending_.push_back({HttpClient::Current().Get(std::move(url)), std::move(done)});
}

void AccountClient::Poll() {
    // Callbacks send further calls: take the finished ones out first.
    std::vector<Pending> finished;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->call.isDone()) {
            finished.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : finished)
        if (p.done) p.done(p.call.response());
}

}  // namespace services::account
