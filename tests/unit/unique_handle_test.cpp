// The owning handle: each handle is closed once, by whoever holds it last, and a moved-from
// owner holds nothing.
#include "platform/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vx::platform {
namespace {

// Records every close instead of calling the system; 0 holds nothing.
std::vector<int> closed;

struct RecordingCloser {
  using Handle = int;
  static int Invalid() noexcept { return 0; }
  static void Close(int handle) noexcept { closed.push_back(handle); }
};
using Owner = UniqueHandle<RecordingCloser>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { closed.clear(); }
};

TEST_F(UniqueHandleTest, ClosesOnceWhenItGoes) {
  { const Owner owner(7); }
  { const Owner empty; }
  EXPECT_EQ(closed, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, MoveLeavesTheSourceEmpty) {
  {
    Owner source(3);
    Owner built(std::move(source));
    EXPECT_FALSE(source.valid());
    EXPECT_EQ(built.get(), 3);
    Owner assigned(4);
    assigned = std::move(built);  // 4 is closed: its owner takes 3 instead
    EXPECT_FALSE(built.valid());
    EXPECT_EQ(assigned.get(), 3);
    EXPECT_EQ(closed, std::vector<int>{4});
  }
  EXPECT_EQ(closed, (std::vector<int>{4, 3}));
}

TEST_F(UniqueHandleTest, ReleaseHandsOverAndResetClosesTheOldOne) {
  Owner owner(5);
  EXPECT_EQ(owner.release(), 5);
  EXPECT_FALSE(owner.valid());
  owner.reset(6);
  owner.reset(8);
  owner.reset();
  owner.reset();
  EXPECT_EQ(closed, (std::vector<int>{6, 8}));
}

}  // namespace
}  // namespace vx::platform
