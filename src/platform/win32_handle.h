// Owning wrappers for Win32 handles: one template, one traits struct per handle kind. A wrapper closes
// its handle exactly once; it cannot be copied, and a move leaves the source empty.
#pragma once

#include <windows.h>

#include <utility>

namespace morvaine {

template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle h) noexcept : h_(h) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::empty(); }

    Handle release() noexcept { return std::exchange(h_, Traits::empty()); }
    void reset(Handle h = Traits::empty()) noexcept {
        Handle old = std::exchange(h_, h);
        if (old != Traits::empty()) Traits::close(old);
    }

private:
    Handle h_ = Traits::empty();
};

// Process, thread and event handles; these APIs give NULL (not INVALID_HANDLE_VALUE) on failure.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle empty() noexcept { return nullptr; }
    static void close(Handle h) noexcept { CloseHandle(h); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

}  // namespace morvaine
