// Replays real trap datagrams to a UDP port at a given rate, or as fast as the sockets take
// them, for a bounded count, from several sending threads (one socket each, sendmmsg batches).
// Usage:
//   trap_sender DATAGRAMS.tsv HOST PORT COUNT RATE_PER_SECOND(0 = full speed) [--senders=N]
//               [LABEL...]
// Prints "sent N in S seconds" on success: S runs from the start to the last datagram handed
// to the system, so N / S is the rate really sent, whatever was asked.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBatch = 64;  // datagrams per sendmmsg

std::vector<std::vector<unsigned char>> LoadDatagrams(const char* path,
                                                      const std::set<std::string>& labels) {
  std::vector<std::vector<unsigned char>> datagrams;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line[0] == '#') continue;
    if (!labels.empty() && labels.count(line.substr(0, tab)) == 0) continue;
    std::vector<unsigned char> bytes;
    for (size_t i = tab + 1; i + 1 < line.size(); i += 2) {
      bytes.push_back(static_cast<unsigned char>(std::stoul(line.substr(i, 2), nullptr, 16)));
    }
    datagrams.push_back(std::move(bytes));
  }
  return datagrams;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One sender's share: count datagrams at rate (0 = full speed), starting with datagram `first`
// of the cycle. Returns the moment its last datagram was handed over.
double SendShare(const std::vector<std::vector<unsigned char>>& datagrams,
                 const sockaddr_storage& target, socklen_t targetLength, long first, long count,
                 double rate, double start) {
  const int fd = socket(target.ss_family, SOCK_DGRAM, 0);
  if (fd < 0) return Now();
  int sendBuffer = 8 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  connect(fd, reinterpret_cast<const sockaddr*>(&target), targetLength);
  std::vector<mmsghdr> messages(kBatch);
  std::vector<iovec> pieces(kBatch);
  long sent = 0;
  while (sent < count) {
    long due = count;
    if (rate > 0) {
      due = std::min(count, static_cast<long>((Now() - start) * rate) + 1);
      if (due <= sent) {
        const double wait = (static_cast<double>(sent) / rate + start) - Now();
        if (wait > 0.0002) usleep(static_cast<useconds_t>(wait * 1e6 * 0.5));
        continue;
      }
    }
    const size_t n = static_cast<size_t>(std::min<long>(due - sent, static_cast<long>(kBatch)));
    for (size_t i = 0; i < n; ++i) {
      const auto& datagram =
          datagrams[static_cast<size_t>(first + sent + static_cast<long>(i)) % datagrams.size()];
      pieces[i].iov_base = const_cast<unsigned char*>(datagram.data());
      pieces[i].iov_len = datagram.size();
      std::memset(&messages[i], 0, sizeof messages[i]);
      messages[i].msg_hdr.msg_iov = &pieces[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int done = sendmmsg(fd, messages.data(), static_cast<unsigned>(n), 0);
    if (done <= 0) {
      usleep(50);  // the local send queue is full: wait, never drop on the sending side
      continue;
    }
    sent += done;
  }
  const double end = Now();
  close(fd);
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s DATAGRAMS.tsv HOST PORT COUNT RATE [--senders=N] [LABEL...]\n",
                 argv[0]);
    return 2;
  }
  long senders = 1;
  std::set<std::string> labels;
  for (int i = 6; i < argc; ++i) {
    if (std::strncmp(argv[i], "--senders=", 10) == 0) {
      senders = std::max(1L, std::atol(argv[i] + 10));
    } else {
      labels.insert(argv[i]);
    }
  }
  const auto datagrams = LoadDatagrams(argv[1], labels);
  if (datagrams.empty()) {
    std::fprintf(stderr, "no datagrams\n");
    return 2;
  }
  // IPv4 loopback or ::1 only: this tool must never load a real network.
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(argv[2], argv[3], &hints, &found) != 0) return 2;
  sockaddr_storage target{};
  const socklen_t targetLength = found->ai_addrlen;
  std::memcpy(&target, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const bool loopback =
      target.ss_family == AF_INET
          ? (ntohl(reinterpret_cast<const sockaddr_in&>(target).sin_addr.s_addr) >> 24) == 127
          : IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(target).sin6_addr);
  if (!loopback) {
    std::fprintf(stderr, "refusing a non-loopback target\n");
    return 2;
  }
  const long count = std::atol(argv[4]);
  const double rate = std::atof(argv[5]);

  const double start = Now();
  std::vector<double> ends(static_cast<size_t>(senders), start);
  std::vector<std::thread> threads;
  long first = 0;
  for (long s = 0; s < senders; ++s) {
    const long share = count / senders + (s < count % senders ? 1 : 0);
    threads.emplace_back([&, s, first, share] {
      ends[static_cast<size_t>(s)] = SendShare(datagrams, target, targetLength, first, share,
                                               rate / static_cast<double>(senders), start);
    });
    first += share;
  }
  for (std::thread& thread : threads) thread.join();
  const double elapsed = *std::max_element(ends.begin(), ends.end()) - start;
  std::printf("sent %ld in %.4f seconds\n", count, elapsed);
  return 0;
}
