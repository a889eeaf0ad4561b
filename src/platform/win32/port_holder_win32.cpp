// The holder of a UDP port on Windows: the owner's process id from the system's UDP table, its
// file name from a process snapshot.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cwchar>
#include <vector>

#include "platform/port_holder.h"
#include "platform/win32/unique_win32_handle.h"

namespace vx::platform {
namespace {

// The owner of the first socket of the family's table bound to the port whose owner the system
// names (0 is never a process that holds a socket: Wine gives it for sockets it cannot
// attribute).
template <typename Table, typename Row>
std::optional<uint32_t> OwnerInTable(uint16_t port, ULONG family) {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between asking for its size and reading it: a few tries.
  for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size);
    result = GetExtendedUdpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family,
                                 UDP_TABLE_OWNER_PID, 0);
  }
  constexpr size_t kHeader = offsetof(Table, table);
  if (result != NO_ERROR || buffer.size() < kHeader) return {};
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  const size_t rows = (buffer.size() - kHeader) / sizeof(Row);
  for (size_t i = 0; i < table->dwNumEntries && i < rows; ++i) {
    const Row& row = table->table[i];
    if (ntohs(static_cast<u_short>(row.dwLocalPort)) == port && row.dwOwningPid != 0) {
      return row.dwOwningPid;
    }
  }
  return {};
}

// IPv4 first, then IPv6.
std::optional<uint32_t> OwnerOfPort(uint16_t port, bool ipv6Only) {
  if (ipv6Only) return OwnerInTable<MIB_UDP6TABLE_OWNER_PID, MIB_UDP6ROW_OWNER_PID>(port, AF_INET6);
  if (const auto owner =
          OwnerInTable<MIB_UDPTABLE_OWNER_PID, MIB_UDPROW_OWNER_PID>(port, AF_INET)) {
    return owner;
  }
  return OwnerInTable<MIB_UDP6TABLE_OWNER_PID, MIB_UDP6ROW_OWNER_PID>(port, AF_INET6);
}

std::wstring ImageName(uint32_t id) {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return {};
  std::wstring name;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == id) {
      name.assign(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
      break;
    }
  }
  return name;
}

}  // namespace

std::optional<PortHolder> FindUdpPortHolder(uint16_t port, bool ipv6Only) {
  const std::optional<uint32_t> owner = OwnerOfPort(port, ipv6Only);
  if (!owner) return {};
  PortHolder holder{*owner, ImageName(*owner)};
  // A process that ended meanwhile is not in the snapshot, and holds the port no longer.
  if (holder.imageName.empty()) return {};
  return holder;
}

}  // namespace vx::platform
