#pragma once
// A fixed-size array of zero-valued elements for large buffers that are mostly
// never written: a large one is mapped fresh from the system, whose pages are
// zero already, so only the pages written to are ever touched (calloc would
// clear heap pages it reuses, touching them all). Only for
// types whose value-initialised state is all zero bytes (engine vectors,
// colours, integers); ZeroedArray's test checks the types in use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "zero bytes can only stand for a trivially copyable value");

public:
    using value_type = T;

    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n) : data_(Allocate(n)), size_(n) {}
    ZeroedArray(const ZeroedArray& other) : data_(Allocate(other.size_)), size_(other.size_) {
        if (size_) std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    ZeroedArray(ZeroedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedArray& operator=(ZeroedArray other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ZeroedArray() { Free(data_, size_); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    static constexpr std::size_t kMappedBytes = 64 * 1024;

    static bool Mapped(std::size_t n) { return n * sizeof(T) >= kMappedBytes; }

    // Zero bytes: value-initialised elements of T.
    static T* Allocate(std::size_t n) {
        if (n == 0) return nullptr;
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = nullptr;
        if (Mapped(n)) {
            p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) p = nullptr;
        } else {
            p = std::calloc(n, sizeof(T));
        }
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    static void Free(T* p, std::size_t n) noexcept {
        if (!p) return;
        if (Mapped(n)) ::munmap(p, n * sizeof(T));
        else std::free(p);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
