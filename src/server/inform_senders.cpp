#include "server/inform_senders.h"

#include <algorithm>

namespace vx {

void ResetInformSenders(InformSenders& senders) {
  senders.told.clear();
  senders.told.reserve(kMaxInformSendersTold);
}

bool FirstInformFrom(InformSenders& senders, uint32_t address) {
  std::vector<uint32_t>& told = senders.told;
  const auto at = std::lower_bound(told.begin(), told.end(), address);
  if (at != told.end() && *at == address) return false;
  if (told.size() >= kMaxInformSendersTold) return false;
  told.insert(at, address);  // within the reserved room: moves at most 4 KiB, allocates nothing
  return true;
}

}  // namespace vx
