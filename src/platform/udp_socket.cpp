// The parts of udp_socket.h that are the same on every system.
#include <algorithm>
#include <vector>

#include "platform/text_codec.h"
#include "platform/udp_socket.h"
#include "platform/udp_socket_internal.h"

namespace vx::platform {

bool ParseIpv4(std::wstring_view text, uint32_t& address) {
  // The address is read the way a NUL-terminated wide text would be: up to its first NUL.
  const size_t end = text.find(L'\0');
  if (end != std::wstring_view::npos) text = text.substr(0, end);
  if (text.empty()) return false;
  const std::string narrow = EncodeAnsi(text);
  if (narrow.empty()) return false;
  return InetPtonIpv4(narrow, address);
}

std::wstring Ipv4ToText(uint32_t address) {
  std::wstring text;
  AppendIpv4Text(address, text);
  return text;
}

DatagramBatch MakeDatagramBatch(size_t capacity, size_t slotSize) {
  DatagramBatch batch;
  batch.capacity = std::clamp<size_t>(capacity, 1, kMaxBatchDatagrams);
  batch.slotSize = slotSize;
  // Uninitialised on purpose: see DatagramBatch.
  batch.slots = std::make_unique_for_overwrite<uint8_t[]>(batch.capacity * slotSize);
  batch.datagrams.reserve(batch.capacity);
  return batch;
}

ReceiveResult ReceiveDatagramBatch(UdpSocket socket, DatagramBatch& batch) {
  batch.datagrams.clear();
  const ReceiveResult first = ReceiveDatagram(socket, batch.slots.get(), batch.slotSize);
  if (first.status != ReceiveStatus::kDatagram) return first;
  batch.datagrams.push_back({batch.slots.get(), first.length, first.sender});
  if (batch.capacity > 1) TakeQueuedDatagrams(socket, batch);
  return first;
}

void TakeQueuedDatagramBatch(UdpSocket socket, DatagramBatch& batch) {
  batch.datagrams.clear();
  if (socket != kInvalidSocket) TakeQueuedDatagrams(socket, batch);
}

void CloseUdpSocket(UdpSocket socket) {
  InterruptUdpSocket(socket);
  ReleaseUdpSocket(socket);
}

bool IsLocalAddress(uint32_t address) {
  std::vector<uint32_t> addresses;
  if (!InterfaceAddresses(addresses)) return false;
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

}  // namespace vx::platform
