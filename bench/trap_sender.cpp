// Replays real trap datagrams to a UDP port at a given rate, or as fast as the socket takes
// them, for a bounded count. Usage:
//   trap_sender DATAGRAMS.tsv HOST PORT COUNT RATE_PER_SECOND(0 = full speed) [LABEL...]
// Prints "sent N in S seconds" on success.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s DATAGRAMS.tsv HOST PORT COUNT RATE [LABEL...]\n", argv[0]);
    return 2;
  }
  const std::set<std::string> labels(argv + 6, argv + argc);
  const auto datagrams = LoadDatagrams(argv[1], labels);
  if (datagrams.empty()) {
    std::fprintf(stderr, "no datagrams\n");
    return 2;
  }
  // IPv4 loopback or ::1 only: this tool must never load a real network.
  sockaddr_storage target{};
  socklen_t targetLength = 0;
  const auto port = htons(static_cast<uint16_t>(std::atoi(argv[3])));
  sockaddr_in ipv4{};
  sockaddr_in6 ipv6{};
  if (inet_pton(AF_INET, argv[2], &ipv4.sin_addr) == 1) {
    if ((ntohl(ipv4.sin_addr.s_addr) >> 24) != 127) {
      std::fprintf(stderr, "refusing a non-loopback target\n");
      return 2;
    }
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = port;
    std::memcpy(&target, &ipv4, sizeof ipv4);
    targetLength = sizeof ipv4;
  } else if (inet_pton(AF_INET6, argv[2], &ipv6.sin6_addr) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&ipv6.sin6_addr)) {
      std::fprintf(stderr, "refusing a non-loopback target\n");
      return 2;
    }
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = port;
    std::memcpy(&target, &ipv6, sizeof ipv6);
    targetLength = sizeof ipv6;
  } else {
    return 2;
  }
  const long count = std::atol(argv[4]);
  const double rate = std::atof(argv[5]);

  const int fd = socket(target.ss_family, SOCK_DGRAM, 0);
  int sendBuffer = 8 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  const double start = Now();
  for (long i = 0; i < count; ++i) {
    if (rate > 0) {
      const double due = start + static_cast<double>(i) / rate;
      while (Now() < due) {
        const double wait = due - Now();
        if (wait > 0.0002) usleep(static_cast<useconds_t>(wait * 1e6 * 0.5));
      }
    }
    const auto& datagram = datagrams[static_cast<size_t>(i) % datagrams.size()];
    while (sendto(fd, datagram.data(), datagram.size(), 0,
                  reinterpret_cast<const sockaddr*>(&target), targetLength) < 0) {
      usleep(50);  // the local send queue is full: wait, never drop on the sending side
    }
  }
  const double elapsed = Now() - start;
  close(fd);
  std::printf("sent %ld in %.4f seconds\n", count, elapsed);
  return 0;
}
