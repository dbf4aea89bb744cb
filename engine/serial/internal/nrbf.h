#pragma once

// Record and type codes of the binary object stream, and little-endian byte
// helpers shared by the writer and the reader.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace engine::serial::nrbf {

enum class Record : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class Primitive : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class ArrayShape : std::uint8_t { Single = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3 };

static_assert(std::endian::native == std::endian::little, "the stream is little-endian; add byte swaps for this target");

class ByteWriter {
public:
    void U8(std::uint8_t v) { *Grow(1) = v; }
    void Code(Record r) { U8(static_cast<std::uint8_t>(r)); }
    template <class T>
    void Raw(T v) {
        std::memcpy(Grow(sizeof(T)), &v, sizeof(T));
    }
    void I32(std::int32_t v) { Raw(v); }
    // Length as a 7-bit variable-length integer, then the UTF-8 bytes.
    void String(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? b | 0x80 : b);
        } while (n);
        if (!s.empty()) std::memcpy(Grow(s.size()), s.data(), s.size());
    }
    std::size_t Size() const { return size_; }
    void Reserve(std::size_t bytes) {
        if (bytes_.size() < bytes) bytes_.resize(bytes);
    }
    std::vector<std::uint8_t>& Bytes() {
        bytes_.resize(size_);
        return bytes_;
    }

private:
    // Room for n more bytes, grown by doubling: appends then cost a copy, not a call per byte.
    std::uint8_t* Grow(std::size_t n) {
        if (bytes_.size() - size_ < n) bytes_.resize(std::max(bytes_.size() * 2, size_ + n + 4096));
        std::uint8_t* at = bytes_.data() + size_;
        size_ += n;
        return at;
    }

    std::vector<std::uint8_t> bytes_;  // its size is the room; size_ is what is written
    std::size_t size_ = 0;
};

}  // namespace engine::serial::nrbf
