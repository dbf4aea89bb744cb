/*
 * Appends values to one growing byte vector, and each call returns the builder so that a record
 * reads as a chain. The record helpers write a leading record byte and the fixed fields; the
 * caller must add the values that belong to the record, in order, as nothing here checks ids or
 * lengths.
 */
#pragma once

// Builds stream bytes by hand, field by field, for tests that state the
// expected layout independently of the writer.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine::serial::test {

class StreamBytes {
public:
    StreamBytes& U8(std::uint8_t v) { bytes.push_back(v); return *this; }
    StreamBytes& U8s(std::initializer_list<std::uint8_t> vs) { for (auto v : vs) U8(v); return *this; }
    StreamBytes& I32(std::int32_t v) { return Raw(v); }
    StreamBytes& I64(std::int64_t v) { return Raw(v); }
    StreamBytes& F32(float v) { return Raw(v); }
    // The length goes first, seven bits at a time from the lowest, with the top bit set while more
    // follow: 300 becomes AC 02. The loop runs at least once, so an empty string is a single zero
    // byte.
    StreamBytes& Str(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? b | 0x80 : b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Record helpers.
    StreamBytes& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    StreamBytes& Library(std::int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
    StreamBytes& String(std::int32_t id, const std::string& s) { return U8(6).I32(id).Str(s); }
    StreamBytes& Ref(std::int32_t id) { return U8(9).I32(id); }
    StreamBytes& Null() { return U8(10); }
    StreamBytes& WithId(std::int32_t id, std::int32_t meta) { return U8(1).I32(id).I32(meta); }
    // Writes the head only. References and null runs covering exactly length elements must follow.
    StreamBytes& ClassArray(std::int32_t id, std::int32_t length, const std::string& cls, std::int32_t lib) {
        return U8(7).I32(id).U8(0).I32(1).I32(length).U8(4).Str(cls).I32(lib);
    }
    StreamBytes& End() { return U8(11); }

    std::vector<std::uint8_t> bytes;

private:
    template <class T>
    StreamBytes& Raw(T v) {
        // Copies the value in the host's byte order, which matches the stream on little-endian
        // machines.
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.insert(bytes.end(), b, b + sizeof(T));
        return *this;
    }
};

}  // namespace engine::serial::test
