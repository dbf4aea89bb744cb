#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/serial/object.h"
#include "engine/serial/record_set.h"
#include "engine/serial/serial_error.h"

namespace engine::serial {

// Writes the graph rooted at `root` in the binary object stream format, byte
// for byte as the platform's standard binary serializer does: header, library
// record, a class record with member names and types for the first object of
// each class and a class-with-id record after, arrays and lists referenced and
// written in breadth-first order, equal strings written once and referenced
// after, null runs merged, message end. Ids are drawn as that serializer draws
// them: every lookup of an object or string takes the next number, a repeat
// included (it then refers to its first id and the number is skipped), except
// the same one looked up twice in a row.
// Throws SerialError when the graph does not fit `records` (unregistered
// class, member holding the wrong type, array of the wrong class).
std::vector<std::uint8_t> Serialize(const RecordSet& records, const ObjectPtr& root);

// Bounds for reading input that may be hostile. Every count in the stream is
// checked against the bytes that remain before anything is allocated for it,
// and what the reader builds (members, array entries, string copies) is
// bounded both absolutely and per byte of input, so that memory grows with
// the stream's size and never with the counts it claims.
struct ReadLimits {
    std::size_t maxBytes = 16u << 20;                 // whole stream
    std::int32_t maxArrayLength = 1 << 20;            // one array or list store
    std::int64_t maxTotalElements = 1 << 22;          // all arrays and lists together, nulls included
    std::int32_t maxStringBytes = 1 << 20;            // one string
    std::int64_t maxTotalStringBytes = 64ll << 20;    // every string value, counted at each reference
    std::int32_t maxMembers = 1024;                   // one class record
    std::int64_t maxTotalMembers = 1 << 20;           // members of every object, unread ones included
    std::int32_t maxObjects = 1 << 20;                // records defined plus references pending
    int maxDepth = 64;                                // nested records and object-graph depth
    // Per byte of input (plus a small allowance for tiny streams): a null run
    // costs a few bytes whatever its length, so entries are bounded by bytes.
    std::int64_t elementsPerByte = 16;
    std::int64_t membersPerByte = 1;  // a save holds about one member per 3 bytes
    std::int64_t stringBytesPerByte = 16;
};

// Reads a stream written by Serialize or by the platform's serializer for the
// same classes, under any library name. Members are matched by name: a member
// the stream lacks reads as null / zero (an older record; every registered
// member is present in the result), a retired member is read and dropped. A
// member name the class never had, or a class record without members, is
// damage. Only classes in `records` and the generic list of them are accepted.
// Throws SerialError for anything else: truncation, an unknown record type or
// class, a member of the wrong type, a reused or dangling id, a reference to
// an object of the wrong type, a cycle, a limit exceeded, or a root that is not
// an instance of `rootClass`.
ObjectPtr Deserialize(const RecordSet& records, std::span<const std::uint8_t> bytes, std::string_view rootClass,
                      const ReadLimits& limits = {});

}  // namespace engine::serial
