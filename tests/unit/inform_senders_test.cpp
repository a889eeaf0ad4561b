// The senders whose informs are explained: once each per run, and no more than the cap.
#include <gtest/gtest.h>

#include <cstdint>

#include "server/inform_senders.h"

namespace vx {
namespace {

TEST(InformSenders, EachSenderIsToldOnce) {
  InformSenders senders;
  ResetInformSenders(senders);
  EXPECT_TRUE(FirstInformFrom(senders, 0x7F000002));
  EXPECT_TRUE(FirstInformFrom(senders, 0x7F000003));
  EXPECT_FALSE(FirstInformFrom(senders, 0x7F000002));
  EXPECT_FALSE(FirstInformFrom(senders, 0x7F000003));
  EXPECT_TRUE(FirstInformFrom(senders, 0));  // every address is one, 0.0.0.0 too
  EXPECT_TRUE(FirstInformFrom(senders, 0xFFFFFFFF));
  // A new run tells everyone again.
  ResetInformSenders(senders);
  EXPECT_TRUE(FirstInformFrom(senders, 0x7F000002));
}

// A flood from spoofed sources: the first kMaxInformSendersTold are told, in whatever order
// they come, later ones not, the known ones still not again, and the set never allocates.
TEST(InformSenders, SpoofedSourcesStopAtTheCap) {
  InformSenders senders;
  ResetInformSenders(senders);
  const size_t room = senders.told.capacity();
  const auto source = [](uint32_t i) { return (i * 2654435761u) ^ 0x0A000000u; };  // scattered
  for (uint32_t i = 0; i < kMaxInformSendersTold; ++i) {
    ASSERT_TRUE(FirstInformFrom(senders, source(i))) << i;
  }
  for (uint32_t i = kMaxInformSendersTold; i < 3 * kMaxInformSendersTold; ++i) {
    EXPECT_FALSE(FirstInformFrom(senders, source(i))) << i;
  }
  for (uint32_t i = 0; i < kMaxInformSendersTold; ++i) {
    EXPECT_FALSE(FirstInformFrom(senders, source(i))) << i;
  }
  EXPECT_EQ(senders.told.capacity(), room);
}

}  // namespace
}  // namespace vx
