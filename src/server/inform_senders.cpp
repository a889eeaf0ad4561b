#include "server/inform_senders.h"

#include <algorithm>

namespace vx {

namespace {

template <typename Key>
bool FirstOf(std::vector<Key>& told, const Key& key) {
  const auto at = std::lower_bound(told.begin(), told.end(), key);
  if (at != told.end() && *at == key) return false;
  if (told.size() >= kMaxInformSendersTold) return false;
  told.insert(at, key);  // within the reserved room: moves a few KiB, allocates nothing
  return true;
}

}  // namespace

void ResetInformSenders(InformSenders& senders) {
  senders.told.clear();
  senders.told.reserve(kMaxInformSendersTold);
  senders.told6.clear();
  senders.told6.reserve(kMaxInformSendersTold);
}

bool FirstInformFrom(InformSenders& senders, uint32_t address) {
  return FirstOf(senders.told, address);
}

bool FirstInformFrom(InformSenders& senders, const platform::Ipv6Endpoint& address) {
  std::array<uint8_t, 20> key{};
  std::copy(address.address.begin(), address.address.end(), key.begin());
  for (size_t i = 0; i < 4; ++i)
    key[16 + i] = static_cast<uint8_t>(address.scopeId >> (24 - 8 * i));
  return FirstOf(senders.told6, key);
}

}  // namespace vx
