#pragma once
// A binary object stream read and checked whole, held flat: one entry per
// record the stream defines, each object's members in slots by its class's
// declaration order, array entries as record numbers, strings viewed in the
// input. Readers that convert a stream into records of their own read them
// from here by slot, without a graph of Objects in between; Deserialize
// builds its graph from here too, so both refuse exactly the same streams.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/object.h"
#include "engine/serial/record_set.h"
#include "engine/serial/serializer.h"

namespace engine::serial {

class ParsedStream {
public:
    // A record of the stream, numbered from 1 in the order the stream defines
    // them; kNull is a null reference.
    using Ref = std::uint32_t;
    static constexpr Ref kNull = 0;
    enum class RecordKind : std::uint8_t { String, Object, Array, List };

    // Reads `bytes` as Deserialize does, with the same checks, bounds and
    // errors (SerialError). Strings are viewed in place: the result refers to
    // `bytes`, which must outlive it.
    static ParsedStream Read(const RecordSet& records, std::span<const std::uint8_t> bytes, std::string_view rootClass,
                             const ReadLimits& limits = {});

    // Moved, never copied: repaired texts are viewed where they were made.
    ParsedStream(ParsedStream&&) = default;
    ParsedStream& operator=(ParsedStream&&) = default;
    ParsedStream(const ParsedStream&) = delete;
    ParsedStream& operator=(const ParsedStream&) = delete;

    Ref Root() const { return root_; }
    std::size_t RecordCount() const { return records_.size() - 1; }
    RecordKind KindOf(Ref r) const { return records_[r].kind; }
    // An object's class; the element class of an array or list.
    const ClassDef& ClassOf(Ref r) const { return *records_[r].cls; }
    // Referred to from more than one member or entry (a list's entries count
    // once, through its store).
    bool IsShared(Ref r) const { return records_[r].references > 1; }

    // Members of an object by slot. What the stream did not record reads as
    // zero, false, an empty date-time or null; the slot's declared type must
    // be the one asked for.
    bool Bool(Ref object, std::size_t slot) const { return Cell(object, slot) != 0; }
    std::int32_t Int32(Ref object, std::size_t slot) const { return static_cast<std::int32_t>(Cell(object, slot)); }
    std::int64_t Int64(Ref object, std::size_t slot) const { return static_cast<std::int64_t>(Wide(object, slot)); }
    float Float(Ref object, std::size_t slot) const { return As<float>(Cell(object, slot)); }
    double Double(Ref object, std::size_t slot) const { return As<double>(Wide(object, slot)); }
    DateTime Date(Ref object, std::size_t slot) const;
    std::optional<std::string_view> String(Ref object, std::size_t slot) const {
        Ref s = static_cast<Ref>(Cell(object, slot));
        if (s == kNull) return std::nullopt;
        return Text(s);
    }
    Ref Reference(Ref object, std::size_t slot) const { return static_cast<Ref>(Cell(object, slot)); }

    // The text of a string record.
    std::string_view Text(Ref string) const { return texts_[records_[string].first]; }
    // The entries of an array, or of a list (the first `size` of its store).
    std::span<const Ref> Entries(Ref arrayOrList) const;
    std::int32_t ListCapacity(Ref list) const;  // the length of its store
    std::int32_t ListVersion(Ref list) const { return static_cast<std::int32_t>(cells_[records_[list].first + 2]); }

private:
    friend class StreamParser;
    ParsedStream() = default;

    struct Record {
        RecordKind kind = RecordKind::Object;
        std::uint8_t references = 0;  // counted up to 2
        const ClassDef* cls = nullptr;
        std::uint32_t first = 0;  // object or list: first cell; array: first entry; string: its text
        std::uint32_t count = 0;  // cells, entries or the text's bytes
    };

    template <class T>
    static T As(std::uint64_t bits) {
        T v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::uint32_t Cell(Ref object, std::size_t slot) const { return cells_[records_[object].first + slot]; }
    std::uint64_t Wide(Ref object, std::size_t slot) const { return wide_[Cell(object, slot)]; }

    std::vector<Record> records_;           // [0] stands for null
    // Member values by slot: a record number, or the bits of a value of 32
    // bits or fewer; of a wider one (int64, double, date-time), its place in wide_.
    std::vector<std::uint32_t> cells_;
    std::vector<std::uint64_t> wide_{0};    // [0] is zero, for members the stream did not record
    std::vector<Ref> entries_;              // of arrays
    std::vector<std::string_view> texts_;   // of string records
    std::deque<std::string> repaired_;      // texts that were not well-formed UTF-8, repaired
    Ref root_ = kNull;
};

}  // namespace engine::serial
