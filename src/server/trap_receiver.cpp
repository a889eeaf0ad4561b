// The threads that receive traps on UDP 162, one per family's socket: journal entries, event-log
// lines, forwarding.
//
// It takes what the socket has queued in batches: the first datagram blocking, then without
// waiting whatever else is there already, up to kTrapBatchSize (a lone trap is thus handled at
// once). A batch costs one open-append-close of SNMP.txt and one of log.txt, not two per
// datagram, and leaves the files as handling its datagrams one at a time would: the entries in
// arrival order, each stamped with the moment its handling began; then the event-log lines,
// each datagram's "Trap received" line followed by whatever its journal entry, its kind (an
// inform) and its forwarding destination (a loop) had to say; only then, with both on disk,
// the datagrams forwarded in that order, and what only the sending could tell (a send error)
// appended after them.
//
// At the stop it first handles what is queued already, for a bounded time, and counts what it
// had to leave (see DrainAtStop).
//
// Now and then (see drop_watch.h) it also asks the system how many traps were dropped before
// they reached the socket, and says so when there were any.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.h"
#include "files/text_files.h"
#include "journal/journal_entry.h"
#include "platform/clock.h"
#include "platform/drop_counter.h"
#include "server/drop_watch.h"
#include "server/inform_senders.h"
#include "server/receive_loop.h"
#include "server/server.h"
#include "server/server_internal.h"
#include "snmp/trap_decoder.h"

namespace vx {
namespace {

std::wstring journalPath;

// Every UDP payload over IPv4 fits.
constexpr size_t kTrapBufferSize = 65535;

// What the system said it dropped, over every run of this process; whether it said at all.
std::atomic<uint64_t> droppedTraps{0};
std::atomic<bool> dropCountKnown{false};

// The two texts of one datagram that its entry and its lines share, in TrapScratch::labels:
// its timestamp, then its sender's address. And whether its line is followed by the
// explanation of an inform.
struct DatagramLabel {
  size_t start = 0;
  size_t senderLength = 0;
  bool explainInform = false;
};

// What the thread composes, kept from one batch to the next so that its storage is reused: in
// steady state a datagram allocates nothing.
struct TrapScratch {
  VarbindList records;
  std::wstring labels;
  std::vector<DatagramLabel> labelSpans;
  std::vector<std::optional<ForwardEndpoint>> destinations;
  AppendBatch journal;
  AppendBatch log;
  AppendBatch sendLog;  // what only the sending could tell, appended after the sends
  std::wstring source;
  ForwardingTarget forwarding;
  InformSenders informSenders;                                      // of this run
  DropWatch drops;                                                  // of this run
  platform::AddressFamily family = platform::AddressFamily::kIpv4;  // of the thread's socket
};

std::wstring_view TimestampOf(const TrapScratch& scratch, size_t i) {
  return std::wstring_view(scratch.labels).substr(scratch.labelSpans[i].start, kTimestampLength);
}

std::wstring_view SenderOf(const TrapScratch& scratch, size_t i) {
  return std::wstring_view(scratch.labels)
      .substr(scratch.labelSpans[i].start + kTimestampLength, scratch.labelSpans[i].senderLength);
}

// Composes the journal entries of the batch in arrival order and returns how many datagrams
// were begun: all of them. A stop that begins meanwhile does not end the batch: its datagrams
// have left the socket's queue and would be lost without a trace.
size_t ComposeEntries(const platform::DatagramBatch& batch, unsigned run, size_t& begun,
                      TrapScratch& scratch) {
  for (size_t i = 0; i < batch.datagrams.size(); ++i) {
    if (i > 0) HoldIfAskedForTest(begun, run, scratch.family);
    ++begun;
    const platform::BatchedDatagram& datagram = batch.datagrams[i];
    // The entry's time is the moment its handling began, before decoding.
    DatagramLabel label{scratch.labels.size(), 0};
    AppendTimestamp(scratch.labels);
    platform::AppendSenderText(datagram, scratch.labels);
    label.senderLength = scratch.labels.size() - label.start - kTimestampLength;
    scratch.labelSpans.push_back(label);

    const bool decoded = DecodeTrap(datagram.data, datagram.length, scratch.records);
    AppendStoredEntry(TimestampOf(scratch, i), SenderOf(scratch, i), scratch.records, decoded,
                      scratch.journal.bytes);
    EndAddedText(scratch.journal);
    // Decided here, in arrival order, as one datagram at a time would decide it.
    scratch.labelSpans.back().explainInform =
        IsInformRequest(datagram.data, datagram.length) &&
        (datagram.fromIpv6 ? FirstInformFrom(scratch.informSenders, datagram.sender6)
                           : FirstInformFrom(scratch.informSenders, datagram.sender.address));
  }
  return batch.datagrams.size();
}

// The state's last trap, as after handling the batch's last datagram: what the Status window
// shows is a moment, so the earlier datagrams of the batch need not pass through it.
void RecordLastTrap(const platform::BatchedDatagram& last, std::wstring_view sender,
                    TrapScratch& scratch) {
  lastTrapTick.exchange(platform::TickCount64());
  // An IPv6 address is bracketed, so that its colons stay apart from the port's.
  if (last.fromIpv6) {
    scratch.source.assign(L"[").append(sender).append(L"]:");
  } else {
    scratch.source.assign(sender).push_back(L':');
  }
  AppendUnsignedDecimal(last.sender.port, scratch.source);
  SetLastTrapSource(scratch.source);
}

// Takes a reading into the run's watch and returns the drops since the last one, which are
// added to the process's total.
uint64_t TakeDropReading(DropWatch& watch, platform::DropReading reading, uint64_t now) {
  if (reading.known) dropCountKnown.store(true);
  const uint64_t dropped = NoteDropReading(watch, reading, now);
  droppedTraps.fetch_add(dropped);
  return dropped;
}

void HandleBatch(const platform::DatagramBatch& batch, unsigned run, size_t& begun,
                 TrapScratch& scratch) {
  scratch.labels.clear();
  scratch.labelSpans.clear();
  ClearAppendBatch(scratch.journal);
  ClearAppendBatch(scratch.log);

  scratch.destinations.clear();
  ClearAppendBatch(scratch.sendLog);

  const size_t count = ComposeEntries(batch, run, begun, scratch);
  RecordLastTrap(batch.datagrams[count - 1], SenderOf(scratch, count - 1), scratch);
  AppendBatchTo(journalPath, scratch.journal);

  for (size_t i = 0; i < count; ++i) {
    const std::wstring_view timestamp = TimestampOf(scratch, i);
    NoteJournalEntryResult(scratch.journal.stored[i] != 0, scratch.log, timestamp);
    AddEventLine(scratch.log, timestamp, {L"Trap received (", SenderOf(scratch, i), L")."});
    if (scratch.labelSpans[i].explainInform) {
      AddEventLine(scratch.log, timestamp,
                   {L"Inform from ", SenderOf(scratch, i),
                    L" is not acknowledged; the sender will repeat it."});
    }
    // Decided before any send, so that a loop warning stands where one at a time puts it.
    scratch.destinations.push_back(
        ForwardingDestination(scratch.forwarding, scratch.log, timestamp));
  }
  const uint64_t now = DropClockNow();
  // A receiver that outlived its run's stop reads nothing: the socket may be the next run's.
  if (KeepRunning(run) && DropReadingDue(scratch.drops, now)) {
    const std::optional<platform::DropReading> reading = ReadDropsUnlessStopping(scratch.family);
    const uint64_t dropped = reading ? TakeDropReading(scratch.drops, *reading, now) : 0;
    if (dropped != 0) {
      const size_t at = scratch.labels.size();
      AppendTimestamp(scratch.labels);
      AddEventLine(scratch.log, std::wstring_view(scratch.labels).substr(at, kTimestampLength),
                   {DropMessage(platform::DropCountScope(), dropped, scratch.family)});
    }
  }
  AppendEventLines(scratch.log);

  // Forwarded whether or not it was decoded, once its journal entry and its line are on disk.
  for (size_t i = 0; i < count; ++i) {
    if (!scratch.destinations[i]) continue;
    const platform::BatchedDatagram& datagram = batch.datagrams[i];
    SendForwardedTrap(datagram.data, datagram.length, *scratch.destinations[i], scratch.sendLog,
                      TimestampOf(scratch, i));
  }
  if (!scratch.sendLog.ends.empty()) AppendEventLines(scratch.sendLog);
  NoteHandledBatch(count);
}

// Whether the stop's socket is still this run's: a receiver that outlived its stop must not
// take from the socket of a later start.
platform::UdpSocket SocketOfRun(unsigned run, platform::AddressFamily family) {
  const platform::UdpSocket socket = TrapSocketOf(family).load();
  return serverRun.load() == run ? socket : platform::kInvalidSocket;
}

// The stop woke the receiver with the socket still open: it handles what is queued already,
// without waiting for more, for at most StopDrainLimitMs, then takes out and counts, unhandled,
// what is still there (for at most kStopCountMs, as a storm may go on), which is the number it
// returns. Counting what it takes out is exact on every system: FIONREAD and the queue's byte
// count tell bytes, not datagrams.
uint64_t DrainAtStop(platform::DatagramBatch& batch, unsigned run, size_t& begun,
                     TrapScratch& scratch) {
  const uint64_t start = platform::TickCount64();
  while (platform::TickCount64() - start < StopDrainLimitMs()) {
    platform::TakeQueuedDatagramBatch(SocketOfRun(run, scratch.family), batch);
    if (batch.datagrams.empty()) return 0;
    HandleBatch(batch, run, begun, scratch);
  }
  const uint64_t countStart = platform::TickCount64();
  uint64_t discarded = 0;
  do {
    platform::TakeQueuedDatagramBatch(SocketOfRun(run, scratch.family), batch);
    discarded += batch.datagrams.size();
  } while (!batch.datagrams.empty() && platform::TickCount64() - countStart < kStopCountMs);
  return discarded;
}

}  // namespace

void SetJournalPath(std::wstring path) { journalPath = std::move(path); }

std::optional<uint64_t> DroppedTrapsWhileRunning() {
  if (!dropCountKnown.load()) return std::nullopt;
  return droppedTraps.load();
}

void TrapReceiver(unsigned run, platform::DropReading dropsAtStart,
                  platform::AddressFamily family) {
  // The IPv6 receiver comes and goes with the IPv4 one, whose lines tell both.
  const bool ipv6 = family == platform::AddressFamily::kIpv6;
  if (!ipv6) LogEvent(L"Trap thread started (UDP 162).");
  {
    TrapScratch scratch;
    scratch.family = family;
    if (dropsAtStart.known) dropCountKnown.store(true);
    BeginDropWatch(scratch.drops, dropsAtStart, DropClockNow());
    ResetInformSenders(scratch.informSenders);

    size_t begun = 0;  // datagrams whose handling began in this run
    HoldIfAskedForTest(begun, run, family);
    // Allocated once per thread and reused for every batch.
    platform::DatagramBatch batch = platform::MakeDatagramBatch(kTrapBatchSize, kTrapBufferSize);
    RunReceiveLoop(TrapSocketOf(family), batch, run, [&](const platform::DatagramBatch& received) {
      HandleBatch(received, run, begun, scratch);
      HoldIfAskedForTest(begun, run, family);
    });

    const uint64_t discarded = DrainAtStop(batch, run, begun, scratch);

    // The stop's reading, taken by StopServer while the socket was surely open: told after
    // the datagrams handled before the socket closes, as the thread's last words.
    const uint64_t dropped =
        TakeDropReading(scratch.drops, StopDropReading(family), DropClockNow());
    if (dropped != 0) LogEvent(DropMessage(platform::DropCountScope(), dropped, family));
    if (discarded != 0) {
      std::wstring message = L"Stopping discarded ";
      AppendUnsignedDecimal(discarded, message);
      LogEvent(message + (ipv6 ? L" traps still queued on UDP 162 over IPv6."
                               : L" traps still queued on UDP 162."));
    }
  }
  if (!ipv6) LogEvent(L"Trap thread stopped.");
}

}  // namespace vx
