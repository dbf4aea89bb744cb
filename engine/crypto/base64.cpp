/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time, by way of a
 * 24-bit group. Encoding reads the alphabet by index, and decoding uses the inverse table built
 * from it at compile time, so the two cannot disagree.
 */
#include "engine/crypto/base64.h"

#include <array>

#include "engine/crypto/crypto_error.h"

namespace engine::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet, '=' among them, map to -1, which the decoder treats as an
// error.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (std::size_t rest = data.size() - i) {
        // Missing bytes count as zero: the single byte 0x4D gives the indices 19 and 16, hence
        // "TQ==".
        std::uint32_t v = data[i] << 16 | (rest == 2 ? data[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CryptoError("Base64: the length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t pad = 0;
    // A non-empty text has at least 4 characters here, so looking one back from the last is in
    // range.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding shifts in six zero bits, keeping the bytes at their usual places; an '='
            // anywhere else reaches the table and is refused.
            if (last && k >= 4 - pad) {
                v <<= 6;
                continue;
            }
            std::int8_t d = kDecode[static_cast<unsigned char>(c)];
            if (d < 0) throw CryptoError("Base64: character " + std::to_string(i + k) + " is not in the alphabet");
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        // "TQ==" gives 0x4D0000 and passes, while "TR==" gives 0x4D1000 and is refused.
        if (last && ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))))
            throw CryptoError("Base64: the last group has stray bits");
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (!last || pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (!last || pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace engine::crypto
