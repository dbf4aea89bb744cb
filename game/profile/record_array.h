#pragma once
// An array field of the save records, kept as the stream holds it: the array
// itself may be null, any entry may be null, and an array or entry may be
// held by several fields at once (two cars sharing one parts list, one car
// listed twice). A load followed by a save therefore writes back the graph it
// read, nulls, null runs and sharing included.
//
// Copies share: copying the field (or a record holding it) refers to the same
// entries, and a change made through one holder is seen by the others, as the
// stream's shared objects are. Changing the length (push_back, assign, clear,
// assigning a vector) gives this field a new array and leaves other holders
// with the old one, the way a longer array replaces a shorter one.
//
// Iteration visits the non-null entries only, so readers skip nulls without a
// test of their own; size() and Entry() see every slot.

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

template <class T>
class RecordArray {
public:
    using Entry = std::shared_ptr<T>;
    using Entries = std::vector<Entry>;

    template <class E, class Slot>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<E>;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;

        Iterator() = default;
        Iterator(Slot at, Slot end) : at_(at), end_(end) { Skip(); }
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        Slot at_{}, end_{};
    };
    using iterator = Iterator<T, typename Entries::const_iterator>;
    using const_iterator = Iterator<const T, typename Entries::const_iterator>;
    using value_type = T;

    RecordArray() : store_(std::make_shared<Entries>()) {}  // empty, not null
    RecordArray(std::initializer_list<T> items) : RecordArray(std::vector<T>(items)) {}
    RecordArray(const std::vector<T>& items) : store_(std::make_shared<Entries>()) {
        store_->reserve(items.size());
        for (const T& item : items) store_->push_back(std::make_shared<T>(item));
    }
    static RecordArray Null() { return RecordArray(nullptr); }
    // Takes these entries as they are: shared entries stay shared.
    static RecordArray FromEntries(std::shared_ptr<Entries> entries) { return RecordArray(std::move(entries)); }

    bool IsNull() const { return !store_; }
    // The array's identity: two fields with the same store share one array.
    const Entries* Store() const { return store_.get(); }
    const std::shared_ptr<Entries>& SharedStore() const { return store_; }

    std::size_t size() const { return store_ ? store_->size() : 0; }  // slots, nulls included
    bool empty() const { return size() == 0; }
    const Entry& EntryAt(std::size_t i) const { return (*store_)[i]; }  // may be null

    iterator begin() const { return store_ ? iterator(store_->begin(), store_->end()) : iterator(); }
    iterator end() const { return store_ ? iterator(store_->end(), store_->end()) : iterator(); }

    // Slot i, which must hold an entry.
    T& operator[](std::size_t i) const {
        assert(i < size() && (*store_)[i] && "RecordArray: the slot is out of range or null; use EntryAt");
        return *(*store_)[i];
    }
    T& front() const { return *begin(); }  // the first non-null entry; the array must have one

    void push_back(T item) {
        auto longer = std::make_shared<Entries>();
        if (store_) {
            longer->reserve(store_->size() + 1);
            longer->assign(store_->begin(), store_->end());
        }
        longer->push_back(std::make_shared<T>(std::move(item)));
        store_ = std::move(longer);
    }
    // Removes slot `i` (null or not); the holder gets a new array, as push_back does.
    void erase(std::size_t i) {
        if (i >= size()) return;
        auto shorter = std::make_shared<Entries>(*store_);
        shorter->erase(shorter->begin() + std::ptrdiff_t(i));
        store_ = std::move(shorter);
    }
    void assign(std::size_t n, const T& item) { *this = RecordArray(std::vector<T>(n, item)); }
    void clear() { store_ = std::make_shared<Entries>(); }

    // The non-null entries, copied.
    operator std::vector<T>() const {
        std::vector<T> out;
        out.reserve(size());
        for (const T& item : *this) out.push_back(item);
        return out;
    }

    // Equal content: both null, or the same slots with equal entries and nulls
    // in the same places.
    friend bool operator==(const RecordArray& a, const RecordArray& b) {
        if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const Entry& x = a.EntryAt(i);
            const Entry& y = b.EntryAt(i);
            if (!x || !y ? x != y : !(x == y || *x == *y)) return false;
        }
        return true;
    }
    // Equal to a vector when not null, without null slots, entry for entry.
    friend bool operator==(const RecordArray& a, const std::vector<T>& b) {
        if (a.IsNull() || a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (!a.EntryAt(i) || !(*a.EntryAt(i) == b[i])) return false;
        return true;
    }

private:
    explicit RecordArray(std::shared_ptr<Entries> store) : store_(std::move(store)) {}
    std::shared_ptr<Entries> store_;
};
