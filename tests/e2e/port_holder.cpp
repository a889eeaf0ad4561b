// Holds a UDP port as another Windows program would, for the tests of the line that names the
// holder: "vextral_port_holder PORT" binds the port on every IPv4 address (without sharing it),
// prints "holding <process id>" once the port is its own, and keeps it until its standard input
// ends. A copy under another file name ("snmptrap.exe") is listed by that name.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vextral_port_holder PORT\n");
    return 2;
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  const SOCKET holder = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<u_short>(std::atoi(argv[1])));
  if (holder == INVALID_SOCKET ||
      bind(holder, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    std::printf("failed %d\n", WSAGetLastError());
    return 1;
  }
  // Wine keeps a socket in its server until the program first sends or receives on it, and can
  // name the owner of only such a socket; a real receiver has received by then.
  sockaddr_in self = local;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(holder, "", 0, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self);
  std::printf("holding %lu\n", GetCurrentProcessId());
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  closesocket(holder);
  WSACleanup();
  return 0;
}
