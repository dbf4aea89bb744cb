#pragma once
// A text field of the save records. The stream keeps a never-set field as a
// null record and an empty text as a string, and code that reads the records
// can tell the two apart, so the field keeps the difference: default-made it
// is null; any assigned text, "" included, makes it a string. Where text is
// needed it reads as its text, "" for null. A null equals only a null.

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

class RecordString {
public:
    RecordString() = default;  // null
    RecordString(const std::string& text) : text_(text), null_(false) {}
    RecordString(std::string&& text) : text_(std::move(text)), null_(false) {}
    RecordString(const char* text) : text_(text ? text : ""), null_(text == nullptr) {}

    static RecordString Null() { return {}; }
    // Takes the text in place, keeping the field's storage.
    void Assign(std::string_view text) {
        text_.assign(text);
        null_ = false;
    }

    bool IsNull() const { return null_; }
    bool empty() const { return text_.empty(); }  // true for null and for ""
    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }

    friend bool operator==(const RecordString& a, const RecordString& b) {
        return a.null_ == b.null_ && a.text_ == b.text_;
    }
    friend bool operator==(const RecordString& a, const std::string& b) { return !a.null_ && a.text_ == b; }
    friend bool operator==(const RecordString& a, const char* b) {
        return b ? !a.null_ && a.text_ == b : a.null_;
    }

    friend std::string operator+(const RecordString& a, const std::string& b) { return a.text_ + b; }
    friend std::string operator+(const std::string& a, const RecordString& b) { return a + b.text_; }
    friend std::string operator+(const RecordString& a, const char* b) { return a.text_ + b; }
    friend std::string operator+(const char* a, const RecordString& b) { return a + b.text_; }

    friend std::ostream& operator<<(std::ostream& out, const RecordString& s) {
        return s.null_ ? out << "(null)" : out << '"' << s.text_ << '"';
    }

private:
    std::string text_;
    bool null_ = true;
};
