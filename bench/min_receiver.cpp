// The machine's limit for a trap receiver that keeps every trap in a file: recvmmsg batches of
// 256 datagrams from UDP PORT (on 127.0.0.1), and per batch one write() to FILE of a fixed line
// of LINE_BYTES (default 400, about a journal entry) for each datagram. No decoding, no
// formatting: what receiving and writing alone cost here. Ends on SIGTERM or SIGINT.
// Usage: min_receiver PORT FILE [LINE_BYTES]
// Prints "running" once the socket is bound.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBatch = 256;
constexpr size_t kDatagramBytes = 65535;

volatile sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PORT FILE [LINE_BYTES]\n", argv[0]);
    return 2;
  }
  const size_t lineBytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 400;
  std::string line(lineBytes < 2 ? 2 : lineBytes, 'x');
  line.back() = '\n';

  struct sigaction action {};
  action.sa_handler = Stop;  // no SA_RESTART: the blocking receive returns EINTR
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  int queue = 32 << 20;  // as Vextral asks
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue) != 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    std::perror("bind");
    return 1;
  }
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) {
    std::perror("open");
    return 1;
  }
  std::vector<char> buffers(kBatch * kDatagramBytes);
  std::vector<iovec> pieces(kBatch);
  std::vector<mmsghdr> messages(kBatch);
  for (size_t i = 0; i < kBatch; ++i) {
    pieces[i].iov_base = buffers.data() + i * kDatagramBytes;
    pieces[i].iov_len = kDatagramBytes;
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  std::string lines;
  std::printf("running\n");
  std::fflush(stdout);
  while (!stopping) {
    // The first datagram blocking, then whatever else is already queued.
    const int n = recvmmsg(fd, messages.data(), kBatch, MSG_WAITFORONE, nullptr);
    if (n <= 0) continue;
    lines.clear();
    for (int i = 0; i < n; ++i) lines += line;
    if (write(out, lines.data(), lines.size()) < 0) std::perror("write");
  }
  close(out);
  close(fd);
  return 0;
}
