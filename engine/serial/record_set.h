#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::serial {

// The declared type of one member of a record class.
struct MemberType {
    enum class Kind : std::uint8_t {
        Bool,
        Int32,
        Int64,
        Float,        // 32-bit
        Double,
        DateTime,
        String,       // may be null
        Object,       // reference to an instance of className, may be null
        ObjectArray,  // single-dimension array of className, may be null
        ObjectList,   // the platform's generic list of className, may be null
    };

    Kind kind = Kind::Int32;
    std::string className;  // Object, ObjectArray and ObjectList only

    static MemberType Bool() { return {Kind::Bool, {}}; }
    static MemberType Int32() { return {Kind::Int32, {}}; }
    static MemberType Int64() { return {Kind::Int64, {}}; }
    static MemberType Float() { return {Kind::Float, {}}; }
    static MemberType Double() { return {Kind::Double, {}}; }
    static MemberType DateTime() { return {Kind::DateTime, {}}; }
    static MemberType String() { return {Kind::String, {}}; }
    static MemberType Object(std::string cls) { return {Kind::Object, std::move(cls)}; }
    static MemberType ArrayOf(std::string cls) { return {Kind::ObjectArray, std::move(cls)}; }
    static MemberType ListOf(std::string cls) { return {Kind::ObjectList, std::move(cls)}; }

    bool IsReference() const { return kind >= Kind::String; }
    friend bool operator==(const MemberType&, const MemberType&) = default;
};

struct MemberDef {
    std::string name;
    MemberType type;
};

// A record class: its name as recorded in the stream and its members in
// declaration order (the order the stream lists them in).
struct ClassDef {
    std::string name;
    std::vector<MemberDef> members;

    const MemberDef* FindMember(std::string_view member) const;  // nullptr when absent
    // The member's position in `members`, or kNoSlot.
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::size_t SlotOf(std::string_view member) const;
};

// The set of record classes one kind of file holds, and how the stream names
// them. Only classes registered here are written or accepted by the reader.
class RecordSet {
public:
    // libraryName is recorded in the stream's library record for every
    // registered class, e.g. "MyGame, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null".
    explicit RecordSet(std::string libraryName);

    // Classes may be registered in any order; references between them are
    // checked by Check(), which Serialize and Deserialize also call.
    // Throws std::invalid_argument for an empty or duplicate name, an empty or
    // duplicate member name, or a reference type without a class name.
    void Register(ClassDef def);

    // Throws std::invalid_argument naming the first member that refers to an
    // unregistered class.
    void Check() const;

    // A member name the class had in files written by earlier versions: such a
    // member is read and dropped. Any other name the class does not have marks
    // the stream as damaged, so that a flipped letter in a member name cannot
    // read as a missing member (and a zero).
    void RetireMember(std::string_view className, std::string member);
    bool IsRetired(std::string_view className, std::string_view member) const;

    const ClassDef* FindClass(std::string_view name) const;  // nullptr when not registered
    // The same class, shared: objects laid out by it keep it alive, so they
    // may outlive this set (and its copies share its classes).
    std::shared_ptr<const ClassDef> Layout(std::string_view name) const;  // null when not registered
    std::vector<std::string> ClassNames() const;             // sorted
    const std::string& LibraryName() const { return libraryName_; }

    // The full type name under which the writer records a list of the given
    // class. Default: "System.Collections.Generic.List`1[[<class>, <library name>]]".
    // The reader accepts a list of a registered class under any library name.
    std::string ListTypeName(std::string_view elementClass) const;
    void SetListTypeName(std::string_view elementClass, std::string fullTypeName);

private:
    std::string libraryName_;
    std::map<std::string, std::shared_ptr<const ClassDef>, std::less<>> classes_;
    std::map<std::string, std::string, std::less<>> listTypeNames_;
    std::set<std::pair<std::string, std::string>, std::less<>> retired_;  // class, member
};

}  // namespace engine::serial
