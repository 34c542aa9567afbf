// The owning handle wrapper: each handle is closed exactly once, by whichever wrapper owns it last.
// The wrapper's own rules are shown on handles of a kind that records its closes; that a kernel handle
// is really closed is shown by what the process holds, never by asking whether a freed handle value still
// names an object (Windows hands the same value out again at once).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/win32_handle.h"
#include "process_resources.h"

namespace morvaine {
namespace {

struct RecordedTraits {
    using Handle = int;
    static inline std::vector<int> closed;
    static Handle empty() noexcept { return 0; }
    static void close(Handle h) noexcept { closed.push_back(h); }
};
using Recorded = UniqueHandle<RecordedTraits>;

TEST(UniqueHandle, ClosesEachHandleOnceByItsLastOwner) {
    RecordedTraits::closed.clear();
    {
        Recorded first(7);
        Recorded second(std::move(first));
        Recorded third;
        third = std::move(second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(third.get(), 7);
        EXPECT_TRUE(RecordedTraits::closed.empty());
    }
    EXPECT_EQ(RecordedTraits::closed, std::vector<int>{7});
}

TEST(UniqueHandle, ReplacingClosesTheHandleHeldBeforeAndReleasingClosesNothing) {
    RecordedTraits::closed.clear();
    {
        Recorded held(1);
        Recorded other(2);
        held = std::move(other);
        EXPECT_EQ(RecordedTraits::closed, std::vector<int>{1});
        held.reset(3);
        EXPECT_EQ(RecordedTraits::closed, (std::vector<int>{1, 2}));
        EXPECT_EQ(held.release(), 3);
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(RecordedTraits::closed, (std::vector<int>{1, 2}));
}

TEST(KernelHandle, ItsHandleIsClosedWhenTheWrapperEnds) {
    auto handles = [] { return morvaine::testing::resourcesOfThisProcess().handles.count; };
    const DWORD atStart = handles();
    {
        KernelHandle a(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        KernelHandle b(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(handles(), atStart + 2);
        a = std::move(b);
        EXPECT_EQ(handles(), atStart + 1);
    }
    EXPECT_EQ(handles(), atStart);
}

}  // namespace
}  // namespace morvaine
