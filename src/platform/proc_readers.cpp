#include "platform/proc_readers.h"

#include <algorithm>
#include <charconv>

namespace vx::platform {
namespace {

constexpr std::string_view kSpaces = " \t";

// The white-space separated fields of one line.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = line.find_first_not_of(kSpaces); start != std::string_view::npos;) {
    const size_t end = line.find_first_of(kSpaces, start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = line.find_first_not_of(kSpaces, end);
  }
  return fields;
}

// The whole text as a number in the base, or empty (digits only: no sign, nothing after them).
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

bool AllHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

// "0100007F:00A2" (IPv4) or 32 hex digits, a colon and 4 (IPv6): the local address and port.
std::optional<uint16_t> LocalPortOf(std::string_view local) {
  const size_t colon = local.find(':');
  if ((colon != 8 && colon != 32) || !AllHex(local.substr(0, colon))) return {};
  const std::string_view port = local.substr(colon + 1);
  if (port.size() != 4) return {};
  return WholeNumber<uint16_t>(port, 16);
}

}  // namespace

// One socket per line after the heading; the fields this reader uses are the first, second,
// fourth and tenth:
//    sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode
//   117: 00000000:00A2 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 31337
std::vector<uint64_t> SocketInodesOnPort(std::string_view table, uint16_t port) {
  constexpr uint8_t kUnconnected = 0x07;  // the kernel's TCP_CLOSE, which UDP shares
  std::vector<uint64_t> receivers;
  std::vector<uint64_t> connected;
  // Every line ends in a line feed; a text without one at its end was cut off in a line.
  for (size_t end = table.find('\n'); end != std::string_view::npos; end = table.find('\n')) {
    const std::vector<std::string_view> fields = Fields(table.substr(0, end));
    table.remove_prefix(end + 1);
    if (fields.size() < 10 || fields[0].size() < 2 || fields[0].back() != ':' ||
        !WholeNumber<uint64_t>(fields[0].substr(0, fields[0].size() - 1), 10)) {
      continue;
    }
    const std::optional<uint16_t> local = LocalPortOf(fields[1]);
    const std::optional<uint8_t> state =
        fields[3].size() == 2 ? WholeNumber<uint8_t>(fields[3], 16) : std::nullopt;
    const std::optional<uint64_t> inode = WholeNumber<uint64_t>(fields[9], 10);
    if (!local || *local != port || !state || !inode || *inode == 0) continue;
    (*state == kUnconnected ? receivers : connected).push_back(*inode);
  }
  receivers.insert(receivers.end(), connected.begin(), connected.end());
  return receivers;
}

std::optional<uint64_t> SocketInodeOfLink(std::string_view link) {
  constexpr std::string_view kPrefix = "socket:[";
  if (link.size() < kPrefix.size() + 2 || link.substr(0, kPrefix.size()) != kPrefix ||
      link.back() != ']') {
    return {};
  }
  return WholeNumber<uint64_t>(link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1), 10);
}

std::string ProcessNameFrom(std::string_view comm, std::string_view exeLink) {
  constexpr size_t kCommLimit = 15;  // TASK_COMM_LEN less its NUL
  if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
  constexpr std::string_view kDeleted = " (deleted)";  // said of a file replaced since the start
  if (exeLink.size() > kDeleted.size() &&
      exeLink.substr(exeLink.size() - kDeleted.size()) == kDeleted) {
    exeLink.remove_suffix(kDeleted.size());
  }
  const size_t slash = exeLink.rfind('/');
  const std::string_view file =
      slash == std::string_view::npos ? exeLink : exeLink.substr(slash + 1);
  if (comm.empty() || (comm.size() == kCommLimit && file.size() > comm.size() &&
                       file.substr(0, comm.size()) == comm)) {
    return std::string(file);
  }
  return std::string(comm);
}

std::optional<uint32_t> UdpCounterOf(std::string_view snmp, std::string_view name) {
  std::vector<std::string_view> names;
  for (size_t start = 0; start < snmp.size();) {
    const size_t end = std::min(snmp.find('\n', start), snmp.size());
    const std::vector<std::string_view> fields = Fields(snmp.substr(start, end - start));
    start = end + 1;
    if (fields.empty() || fields[0] != "Udp:") continue;
    if (names.empty()) {
      names = fields;
      continue;
    }
    const auto at = std::find(names.begin(), names.end(), name);
    const auto index = static_cast<size_t>(at - names.begin());
    if (at == names.end() || index >= fields.size()) return {};
    const std::optional<uint64_t> value = WholeNumber<uint64_t>(fields[index], 10);
    if (!value) return {};
    return static_cast<uint32_t>(*value);
  }
  return {};
}

}  // namespace vx::platform
