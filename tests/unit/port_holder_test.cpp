// Naming the program that holds a UDP port: the readers of the Linux /proc texts, the look-up
// of a port that this test program holds, and the event-log line the server writes from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/port_holder.h"
#include "platform/proc_readers.h"
#include "platform_test_support.h"
#include "port_holder_support.h"
#include "server/port_holder_report.h"
#include "server_test_support.h"

namespace vx {
namespace {

using Inodes = std::vector<uint64_t>;

// As the kernel writes them (trailing spaces included): a receiver on 0.0.0.0:162, a socket
// connected from 127.0.0.1:162, one from 127.0.0.1:1620 to port 162, a socket without inode,
// and lines that only look alike.
constexpr std::string_view kUdpTable =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode ref pointer drops            \n"
    "14770: 0100007F:00A2 0A000001:3039 01 00000000:00000000 00:00000000 00000000     0        0 "
    "1271328 2 000000007047bcee 0       \n"
    "13312: 00000000:00A2 00000000:0000 07 00000000:00000000 00:00000000 00000000   107        0 "
    "1271327 2 00000000f070ab63 0       \n"
    "14771: 0100007F:0654 0100007F:00A2 01 00000000:00000000 00:00000000 00000000     0        0 "
    "1271329 2 000000007047bcef 0       \n"
    "13313: 00000000:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "0 2 000000007047bcf0 0       \n"
    "13314: 00000000:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "77x 2 000000007047bcf1 0\n"
    "13315: 0000000:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4001 2 000000007047bcf2 0\n"
    "13316: 00000000:A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4002 2 000000007047bcf3 0\n"
    "13317: 0000000G:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4003 2 000000007047bcf4 0\n"
    "13318: 00000000:00A1 00000000:0000 7 00000000:00000000 00:00000000 00000000     0        0 "
    "4004 2 000000007047bcf5 0\n"
    "sl: 00000000:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4005 2 000000007047bcf6 0\n"
    "13319: 00000000:00A1 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0\n"
    "13320: 00000000:0000 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4006 2 000000007047bcf7 0\n"
    "13321: 00000000:FFFF 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4007 2 000000007047bcf8 0\n"
    "13322: 00000000:00A3 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4008 2 000000007047bcf9 0";  // cut off: no line end

constexpr std::string_view kUdp6Table =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
    "13311: 00000000000000000000000001000000:00A1 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000     0        0 1271330 2 0000000023cf49c8 0\n"
    "13312: 00000000000000000000000000000000:00A2 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000     0        0 1271331 2 00000000bc079100 0\n"
    "13313: 000000000000000000000000010000:00A2 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000     0        0 4010 2 00000000bc079101 0\n";

struct TableCase {
  const char* name;
  std::string_view table;
  uint16_t port;
  Inodes inodes;
};

TEST(ProcUdpTable, SocketsOnThePortReceiversFirst) {
  const TableCase cases[] = {
      {"ReceiverBeforeTheConnectedSocketListedFirst", kUdpTable, 162, {1271327, 1271328}},
      // Only the socket without an inode and lines of other shapes name 161 here.
      {"NoInodeAndMalformedLinesPassedOver", kUdpTable, 161, {}},
      {"RemotePortIsNotTheLocalOne", kUdpTable, 1620, {1271329}},
      {"UnboundSocket", kUdpTable, 0, {4006}},
      {"HighestPort", kUdpTable, 65535, {4007}},
      {"LastLineCutOff", kUdpTable, 163, {}},
      {"NothingOnThePort", kUdpTable, 164, {}},
      {"Ipv6Table", kUdp6Table, 162, {1271331}},
      {"Ipv6Loopback", kUdp6Table, 161, {1271330}},
      {"Empty", "", 162, {}},
      {"HeadingOnly", kUdpTable.substr(0, kUdpTable.find('\n') + 1), 162, {}},
  };
  for (const TableCase& c : cases) {
    EXPECT_EQ(platform::SocketInodesOnPort(c.table, c.port), c.inodes) << c.name;
  }
}

TEST(ProcUdpTable, EveryCutOfTheTableFindsOnlyWholeLines) {
  // Each cut in a heap buffer of exactly its size, so that a read past the end is caught; a
  // cut inside a line must not give a shortened inode.
  const Inodes whole = platform::SocketInodesOnPort(kUdpTable, 162);
  for (size_t length = 0; length <= kUdpTable.size(); ++length) {
    const std::unique_ptr<char[]> cut(new char[length]);
    std::copy_n(kUdpTable.data(), length, cut.get());
    const Inodes found = platform::SocketInodesOnPort({cut.get(), length}, 162);
    for (const uint64_t inode : found) {
      EXPECT_NE(std::find(whole.begin(), whole.end(), inode), whole.end())
          << "cut at " << length << ": " << inode;
    }
  }
}

TEST(ProcLinks, SocketInodeOfADescriptorLink) {
  const struct {
    std::string_view link;
    std::optional<uint64_t> inode;
  } cases[] = {
      {"socket:[1271327]", 1271327},
      {"socket:[18446744073709551615]", UINT64_MAX},
      {"socket:[18446744073709551616]", std::nullopt},
      {"socket:[]", std::nullopt},
      {"socket:[12a]", std::nullopt},
      {"socket:[-1]", std::nullopt},
      {"socket:[+1]", std::nullopt},
      {"socket:[ 1]", std::nullopt},
      {"socket:[1271327", std::nullopt},
      {"socket:1271327]", std::nullopt},
      {"pipe:[1271327]", std::nullopt},
      {"/dev/null", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SocketInodeOfLink(c.link), c.inode) << c.link;
}

TEST(ProcNames, CommUnlessTheExeNamesItUncut) {
  const struct {
    std::string_view comm, exe, name;
  } cases[] = {
      {"snmptrapd\n", "/usr/sbin/snmptrapd", "snmptrapd"},
      {"python3\n", "/usr/bin/python3.11", "python3"},  // comm as the program was started
      {"port_holder_tes\n", "/build/tests/port_holder_test", "port_holder_test"},
      {"port_holder_tes\n", "/build/tests/port_holder_test (deleted)", "port_holder_test"},
      {"renamed_thread0\n", "/usr/bin/some_daemon_program", "renamed_thread0"},
      {"snmptrap.exe\n", "/usr/lib/wine/wine64-preloader", "snmptrap.exe"},
      {"snmptrapd", "", "snmptrapd"},
      {"", "/usr/sbin/snmptrapd", "snmptrapd"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ProcessNameFrom(c.comm, c.exe), c.name) << c.comm;
}

// The checksum errors of the drop readings come from /proc/net/snmp's "Udp:" rows, which
// follow the "Ip:" and "Icmp:" ones and share names with "UdpLite:".
TEST(ProcReaders, UdpCounterOfSnmpText) {
  const std::string snmp =
      "Ip: Forwarding InCsumErrors\nIp: 1 77\n"
      "Udp: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors\n"
      "Udp: 12 0 500 3 0 0 500\n"
      "UdpLite: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors\n"
      "UdpLite: 0 0 0 0 0 0 9\n";
  EXPECT_EQ(platform::UdpCounterOf(snmp, "InCsumErrors"), 500u);
  EXPECT_EQ(platform::UdpCounterOf(snmp, "InDatagrams"), 12u);
  EXPECT_EQ(platform::UdpCounterOf(snmp, "Missing"), std::nullopt);
  // Wider than 32 bits on a 64-bit kernel: taken modulo 2^32, as the socket's own count.
  EXPECT_EQ(platform::UdpCounterOf("Udp: InCsumErrors\nUdp: 4294967301\n", "InCsumErrors"), 5u);
  for (const std::string_view broken : {"", "Udp: InCsumErrors\n", "Udp: InCsumErrors\nUdp: x\n",
                                        "Udp: A InCsumErrors\nUdp: 1\n"}) {
    EXPECT_EQ(platform::UdpCounterOf(broken, "InCsumErrors"), std::nullopt) << broken;
  }
}

class PortHolderLookup : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::StartSocketsLibrary()); }
  void TearDown() override { platform::StopSocketsLibrary(); }
};

TEST_F(PortHolderLookup, NamesThisProgramAsTheHolderOfItsPort) {
  for (const auto sharing :
       {platform::PortSharing::kExclusive, platform::PortSharing::kReuseAddress}) {
    const uint16_t port = test::FreePort();
    const platform::UdpSocket holder = test::HoldPort(port, platform::kAnyAddress, sharing);
    ASSERT_NE(holder, platform::kInvalidSocket);
    test::UseHeldPort(holder, port);
    // Wine fills in a socket's owner only once the socket has been used, and a loaded machine
    // may take a moment over it: asked again until it answers.
    std::optional<platform::PortHolder> found;
    test::WaitUntil([&] { return (found = platform::FindUdpPortHolder(port)).has_value(); });
    ASSERT_TRUE(found.has_value()) << "port " << port;
    EXPECT_EQ(found->processId, test::CurrentProcessId());
    EXPECT_EQ(found->imageName, test::OwnImageName(L"port_holder_test"));
    platform::CloseUdpSocket(holder);
    // Once it is closed, nobody holds the port.
    EXPECT_FALSE(platform::FindUdpPortHolder(port).has_value()) << "port " << port;
  }
}

TEST(PortHolderLine, NamesTheProcessAndTellsHowToStopTheTrapService) {
  const std::wstring service =
      L" Stop the Windows SNMP Trap service and keep it from starting again: sc stop SNMPTRAP, "
      L"then sc config SNMPTRAP start= disabled.";
  SetServiceJournalPath(L"C:\\ProgramData\\Vextral\\SNMP.txt");
  const std::wstring own =
      L" The Vextral service is running; its journal is C:\\ProgramData\\Vextral\\SNMP.txt.";
  const struct {
    uint16_t port;
    platform::PortHolder holder;
    std::wstring line;
  } cases[] = {
      {162, {1234, L"snmptrap.exe"}, L"UDP 162 is held by process 1234 (snmptrap.exe)." + service},
      {162, {4, L"SNMPTRAP.EXE"}, L"UDP 162 is held by process 4 (SNMPTRAP.EXE)." + service},
      {161, {880, L"SnmpTrap.exe"}, L"UDP 161 is held by process 880 (SnmpTrap.exe)." + service},
      {162, {4294967295u, L"snmptrapd"}, L"UDP 162 is held by process 4294967295 (snmptrapd)."},
      {162, {77, L"snmptrap"}, L"UDP 162 is held by process 77 (snmptrap)."},
      {162, {77, L"xsnmptrap.exe"}, L"UDP 162 is held by process 77 (xsnmptrap.exe)."},
      {162, {77, L"snmptrap.exe.old"}, L"UDP 162 is held by process 77 (snmptrap.exe.old)."},
      {161, {1, L"snmp.exe"}, L"UDP 161 is held by process 1 (snmp.exe)."},
      {162,
       {612, L"vextral-service.exe"},
       L"UDP 162 is held by process 612 (vextral-service.exe)." + own},
      {162,
       {612, L"Vextral-Service.EXE"},
       L"UDP 162 is held by process 612 (Vextral-Service.EXE)." + own},
      {162, {612, L"vextral.exe"}, L"UDP 162 is held by process 612 (vextral.exe)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortHolderMessage(c.port, c.holder), c.line) << platform::ToUtf8(c.line);
  }
}

}  // namespace
}  // namespace vx
