// The owning handle wrapper: each handle is closed exactly once, by whichever wrapper owns it last.
#include <gtest/gtest.h>

#include <utility>

#include "platform/win32_handle.h"

namespace morvaine {
namespace {

bool isOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

HANDLE newEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

TEST(KernelHandle, MovesOwnershipAndClosesOnceWhenTheLastOwnerEnds) {
    HANDLE raw = newEvent();
    ASSERT_NE(raw, nullptr);
    {
        KernelHandle first(raw);
        KernelHandle second(std::move(first));
        KernelHandle third;
        third = std::move(second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(third.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(KernelHandle, ReplacingTheHandleClosesTheOneHeldBefore) {
    HANDLE a = newEvent();
    HANDLE b = newEvent();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    KernelHandle held(a);
    KernelHandle other(b);
    held = std::move(other);
    EXPECT_FALSE(isOpen(a));
    EXPECT_TRUE(isOpen(b));
    held.reset();
    EXPECT_FALSE(isOpen(b));

    HANDLE c = newEvent();
    KernelHandle released(c);
    EXPECT_EQ(released.release(), c);
    EXPECT_TRUE(isOpen(c));
    CloseHandle(c);
}

}  // namespace
}  // namespace morvaine
