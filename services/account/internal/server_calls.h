#pragma once
// What every route of the account server shares: the answer shapes, the error
// it throws to refuse a call, and the reading of bounded JSON bodies.

#include <httplib.h>
#include <openssl/crypto.h>

#include <cstdint>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace services::account {

// An answer the caller should see, with the service's error name and code.
struct CallError {
    int status;
    std::string name;
    int code;
    std::string message;
};

inline const CallError kNotAuthorized{401, "NotAuthorized", 1074, "the session is missing, unknown or expired"};
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;

inline std::string Iso8601(std::int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

inline void Reply(httplib::Response& res, const nlohmann::json& data) {
    res.status = 200;
    res.set_content(nlohmann::json{{"code", 200}, {"data", data}}.dump(), "application/json");
}

inline void Refuse(httplib::Response& res, const CallError& e) {
    res.status = e.status;
    res.set_content(nlohmann::json{{"code", e.status}, {"error", e.name}, {"errorCode", e.code},
                                   {"errorMessage", e.message}}
                        .dump(),
                    "application/json");
}

// Lower-case hexadecimal of `length` bytes.
inline std::string Hex(const unsigned char* bytes, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

inline bool SameSecret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The body as a JSON object, refused when longer than `maxBytes` or not one.
inline nlohmann::json ParseBody(const httplib::Request& req, std::size_t maxBytes = kMaxRequestBytes) {
    if (req.body.size() > maxBytes) throw CallError{413, "RequestTooLarge", 1000, "the request is too long"};
    nlohmann::json body = nlohmann::json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw CallError{400, "InvalidParams", 1000, "the body is not a JSON object"};
    return body;
}

inline std::string Text(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs `handler` and turns what it throws into the service's error answers.
template <class F>
void Answer(httplib::Response& res, F&& handler) {
    try {
        handler();
    } catch (const CallError& e) {
        Refuse(res, e);
    } catch (const std::exception&) {
        Refuse(res, {500, "InternalServerError", 1123, "the service could not complete the call"});
    }
}

}  // namespace services::account
