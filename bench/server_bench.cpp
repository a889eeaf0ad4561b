// The server's own costs: a start and stop, a stop while both threads block in their receive
// calls, one trap's way through the receiver (journal entry, event-log line, forwarding)
// measured from its send to the arrival of the forwarded copy, and the receiver's work on a
// batch of queued traps, with the heap allocations it makes per trap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_count.h"
#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/udp_socket.h"
#include "server/server.h"
#include "server/server_test_seam.h"
#include "shell/app_paths.h"

namespace {

using vx::platform::UdpSocket;

UdpSocket BoundLoopbackSocket() {
  const UdpSocket socket = vx::platform::CreateUdpSocket();
  vx::platform::BindUdpSocket(socket, {vx::platform::kLoopbackAddress, 0},
                              vx::platform::PortSharing::kExclusive);
  return socket;
}

uint16_t FreePort() {
  const UdpSocket socket = BoundLoopbackSocket();
  const uint16_t port = vx::platform::LocalPort(socket).value_or(0);
  vx::platform::CloseUdpSocket(socket);
  return port;
}

// A data folder of its own and free ports, for the life of one benchmark.
class ServerSandbox {
 public:
  ServerSandbox() {
    dir_ = std::filesystem::temp_directory_path() /
           ("vextral-bench-" + std::to_string(vx::platform::TickCount64()));
    vx::InitAppPathsAt(dir_.wstring());
    trapPort_ = FreePort();
    vx::SetServerPortsForTest(trapPort_, FreePort());
  }
  ~ServerSandbox() {
    vx::StopServer();
    vx::forwardingEnabled.store(false);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  uint16_t TrapPort() const { return trapPort_; }

 private:
  std::filesystem::path dir_;
  uint16_t trapPort_ = 0;
};

// Both threads have written their first line, so they are in (or entering) recvfrom.
void WaitForThreadsToRun() {
  for (int i = 0; i < 1000; ++i) {
    const std::wstring log = vx::ReadTextFile(vx::AppPaths.logPath);
    if (log.rfind(L"Trap thread started") != std::wstring::npos &&
        log.rfind(L"Listener thread started") != std::wstring::npos) {
      break;
    }
    vx::platform::SleepMilliseconds(1);
  }
  vx::platform::SleepMilliseconds(5);
}

void StartAndStop(benchmark::State& state) {
  ServerSandbox sandbox;
  for (auto _ : state) {
    vx::StartServer();
    vx::StopServer();
  }
}
BENCHMARK(StartAndStop)->Unit(benchmark::kMicrosecond);

void StopWhileThreadsBlock(benchmark::State& state) {
  ServerSandbox sandbox;
  for (auto _ : state) {
    state.PauseTiming();
    vx::ClearFile(vx::AppPaths.logPath);
    vx::StartServer();
    WaitForThreadsToRun();
    state.ResumeTiming();
    vx::StopServer();
  }
}
BENCHMARK(StopWhileThreadsBlock)->Unit(benchmark::kMicrosecond)->Iterations(50);

void TrapThroughReceiver(benchmark::State& state) {
  ServerSandbox sandbox;
  const UdpSocket target = BoundLoopbackSocket();
  const UdpSocket sender = BoundLoopbackSocket();
  vx::SetForwardingTarget(L"127.0.0.1", vx::platform::LocalPort(target).value_or(0));
  vx::forwardingEnabled.store(true);
  vx::StartServer();
  WaitForThreadsToRun();

  const std::vector<uint8_t> datagram(static_cast<size_t>(state.range(0)), 0x30);
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) {
    vx::platform::SendDatagram(sender, datagram.data(), datagram.size(),
                               {vx::platform::kLoopbackAddress, sandbox.TrapPort()});
    const auto result = vx::platform::ReceiveDatagram(target, buffer.data(), buffer.size());
    if (result.length != datagram.size()) state.SkipWithError("forwarded copy differs");
  }
  vx::StopServer();
  vx::platform::CloseUdpSocket(sender);
  vx::platform::CloseUdpSocket(target);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrapThroughReceiver)->Arg(100)->Arg(1400)->Unit(benchmark::kMicrosecond);

// The real datagrams of the test data whose labels `wanted` accepts, in the file's order.
template <typename Wanted>
std::vector<std::vector<uint8_t>> RealDatagrams(const Wanted& wanted) {
  std::vector<std::vector<uint8_t>> datagrams;
  std::ifstream in(std::string(VEXTRAL_TESTDATA_DIR) + "/traps/datagrams.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const std::string label = line.substr(0, line.find('\t'));
    if (!wanted(label)) continue;
    std::vector<uint8_t> bytes;
    for (size_t i = label.size() + 1; i + 1 < line.size(); i += 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
    }
    datagrams.push_back(std::move(bytes));
  }
  return datagrams;
}

// The datagrams of the throughput harness, cycled.
std::vector<std::vector<uint8_t>> ThroughputDatagrams() {
  return RealDatagrams([](const std::string& label) {
    return label == "v2c-linkUp-mibnames" || label == "v1-linkDown-ifIndex3" ||
           label == "v2c-alltypes";
  });
}

std::vector<uint8_t> InformDatagram() {
  const auto found =
      RealDatagrams([](const std::string& label) { return label == "v2c-inform-linkDown"; });
  return found.empty() ? std::vector<uint8_t>{} : found.front();
}

// Times the receiver's work on the `count` traps that queue(begun) sends per iteration: it is
// held before its next receive while they are sent (untimed), then let go and timed until it
// has handled them all and waits at the next hold. The files are emptied between iterations
// (untimed), so they stay small. Reports the heap allocations per trap.
template <typename Queue>
void TimeQueuedTraps(benchmark::State& state, size_t count, const Queue& queue) {
  vx::HoldTrapReceiverForTest(0);
  vx::StartServer();
  WaitForThreadsToRun();
  size_t begun = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vx::ClearFile(vx::AppPaths.journalPath);
    vx::ClearFile(vx::AppPaths.logPath);
    queue(begun);
    begun += count;
    const uint64_t allocationsBefore = allocationCount.load();
    state.ResumeTiming();
    vx::HoldTrapReceiverForTest(begun);
    while (vx::TrapReceiverHeldAtForTest() != begun) std::this_thread::yield();
    state.PauseTiming();
    allocations += allocationCount.load() - allocationsBefore;
    state.ResumeTiming();
  }
  vx::HoldTrapReceiverForTest(vx::kNoTrapReceiverHold);
  vx::StopServer();
  state.SetItemsProcessed(static_cast<int64_t>(begun));
  state.counters["allocs/trap"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(begun));
}

// The receiver at work on range(0) traps that wait in its queue. range(1) = 1 forwards each
// trap to a loopback socket that nobody reads.
void BatchThroughReceiver(benchmark::State& state) {
  const auto batch = static_cast<size_t>(state.range(0));
  ServerSandbox sandbox;
  const UdpSocket target = BoundLoopbackSocket();
  const UdpSocket sender = BoundLoopbackSocket();
  vx::SetForwardingTarget(L"127.0.0.1", vx::platform::LocalPort(target).value_or(0));
  vx::forwardingEnabled.store(state.range(1) != 0);
  const std::vector<std::vector<uint8_t>> datagrams = ThroughputDatagrams();
  TimeQueuedTraps(state, batch, [&](size_t begun) {
    for (size_t i = 0; i < batch; ++i) {
      const std::vector<uint8_t>& datagram = datagrams[(begun + i) % datagrams.size()];
      vx::platform::SendDatagram(sender, datagram.data(), datagram.size(),
                                 {vx::platform::kLoopbackAddress, sandbox.TrapPort()});
    }
  });
  vx::platform::CloseUdpSocket(sender);
  vx::platform::CloseUdpSocket(target);
  state.counters["traps/batch"] = benchmark::Counter(static_cast<double>(batch));
}
BENCHMARK(BatchThroughReceiver)
    ->ArgsProduct({{1, 16, 256}, {0, 1}})
    ->ArgNames({"traps", "forwarded"})
    ->Unit(benchmark::kMicrosecond);

// One inform from each of range(0) senders (127.0.x.y) per iteration: the first round tells
// each sender why its inform comes again, up to the cap of told senders; later rounds only
// look the sender up. Past the cap (2048 senders) nothing more is remembered.
void InformsFromManySenders(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  ServerSandbox sandbox;
  std::vector<UdpSocket> senders;
  for (size_t i = 0; i < count; ++i) {
    const UdpSocket sender = vx::platform::CreateUdpSocket();
    vx::platform::BindUdpSocket(sender, {0x7F000100u + static_cast<uint32_t>(i), 0},
                                vx::platform::PortSharing::kExclusive);
    senders.push_back(sender);
  }
  const std::vector<uint8_t> inform = InformDatagram();
  TimeQueuedTraps(state, count, [&](size_t) {
    for (const UdpSocket sender : senders) {
      vx::platform::SendDatagram(sender, inform.data(), inform.size(),
                                 {vx::platform::kLoopbackAddress, sandbox.TrapPort()});
    }
  });
  for (const UdpSocket sender : senders) vx::platform::CloseUdpSocket(sender);
}
BENCHMARK(InformsFromManySenders)
    ->Arg(1)
    ->Arg(256)
    ->Arg(2048)
    ->ArgName("senders")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
