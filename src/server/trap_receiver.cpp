// The thread that receives traps on UDP 162: journal entry, event-log line, forwarding.
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "platform/clock.h"
#include "server/receive_loop.h"
#include "server/server.h"
#include "server/server_internal.h"
#include "server/server_test_seam.h"
#include "snmp/trap_decoder.h"

namespace vx {
namespace {

std::wstring journalPath;

std::atomic<uint64_t> handledTraps{0};

// Every UDP payload over IPv4 fits.
constexpr size_t kTrapBufferSize = 65535;

// The records list and the entry text live as long as the thread, so that their storage is
// reused from one datagram to the next.
struct TrapScratch {
  std::vector<VarbindRecord> records;
  std::wstring entry;
};

void HandleTrap(const uint8_t* data, size_t length, platform::Ipv4Endpoint sender,
                TrapScratch& scratch) {
  const std::wstring senderText = platform::Ipv4ToText(sender.address);
  lastTrapTick.exchange(platform::TickCount64());
  SetLastTrapSource(senderText + L":" + std::to_wstring(sender.port));

  // The entry's time is the moment handling began, before decoding.
  std::wstring& entry = scratch.entry;
  entry.clear();
  entry += FormatTimestamp();
  entry += L"       FROM: ";
  entry += senderText;
  entry += L"\r\n";
  const bool decoded = DecodeTrap(data, length, scratch.records);
  FormatVarbindBlock(scratch.records, decoded, entry);
  entry += L"\r\n";
  AppendJournalEntry(journalPath, entry);

  LogEvent(L"Trap received (" + senderText + L").");
  ForwardTrap(data, length);
  handledTraps.fetch_add(1, std::memory_order_release);
}

}  // namespace

void SetJournalPath(std::wstring path) { journalPath = std::move(path); }

uint64_t HandledTrapCountForTest() { return handledTraps.load(std::memory_order_acquire); }

void TrapReceiver(unsigned run) {
  LogEvent(L"Trap thread started (UDP 162).");
  {
    // Allocated once per thread and reused for every datagram.
    std::array<uint8_t, kTrapBufferSize> buffer;
    TrapScratch scratch;
    RunReceiveLoop(trapSocket, buffer.data(), buffer.size(), run,
                   [&scratch](const uint8_t* data, size_t length, platform::Ipv4Endpoint sender) {
                     HandleTrap(data, length, sender, scratch);
                   });
  }
  LogEvent(L"Trap thread stopped.");
}

}  // namespace vx
