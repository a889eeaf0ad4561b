// Decoding of whole datagrams into variable bindings, and the journal's varbind block.
#include "snmp/trap_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "files/file_encoding.h"
#include "journal/journal_entry.h"
#include "mib/mib.h"
#include "mib_text_loads.h"
#include "snmp/ber_reader.h"
#include "snmp_test_data.h"

namespace vx {
namespace {

using test::Concat;
using test::FromHex;
using test::Octets;
using test::Tlv;
using test::V2cMessage;

std::wstring Lines(std::initializer_list<std::wstring> lines) {
  std::wstring block;
  for (const std::wstring& line : lines) block += line + L"\r\n";
  return block;
}

const std::wstring kNotDecoded = L"DECODED VARBINDS: (not decoded)\r\n";

// The block as the journal stores it, read back as text (each line ending in CR LF).
std::wstring BlockText(const VarbindList& list, bool decoded) {
  std::string stored;
  AppendStoredVarbindBlock(list, decoded, stored);
  return DecodeFileText(stored);
}

std::wstring DecodeAndFormat(const Octets& datagram, bool* decoded = nullptr) {
  VarbindList records;
  const bool result = DecodeTrap(datagram.data(), datagram.size(), records);
  EXPECT_EQ(result, records.count != 0);
  if (decoded != nullptr) *decoded = result;
  return BlockText(records, result);
}

// ---- Real datagrams as net-snmp's snmptrap sent them (commands.txt holds what it was told).

struct RealCase {
  const char* label;
  std::wstring block;
};

const std::wstring kLongText = [] {
  std::wstring text;
  for (int i = 0; i < 6; ++i) text += L"The quick brown fox jumps over the lazy dog 0123456789. ";
  return text;
}();

std::vector<RealCase> RealCases() {
  const std::wstring up = L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = ";
  const std::wstring trap = L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = ";
  const std::wstring vrrp = L"1.3.6.1.4.1.9586.100.5.1.";
  const std::wstring ucd = L"1.3.6.1.4.1.2021.251.";
  const std::wstring all = L"1.3.6.1.4.1.8072.2.3.2.";
  const std::wstring big = L"1.3.6.1.4.1.4294967295.";
  return {
      {"v1-coldStart-novarbinds", kNotDecoded},
      {"v1-authFailure-longcommunity", kNotDecoded},
      {"v1-linkDown-ifIndex3", Lines({L"---> [1] 1.3.6.1.2.1.2.2.1.1.3  INTEGER = 3",
                                      L"---> [2] 1.3.6.1.2.1.2.2.1.7.3  INTEGER = 2",
                                      L"---> [3] 1.3.6.1.2.1.2.2.1.8.3  INTEGER = 2"})},
      {"v1-enterpriseSpecific-mixedtypes",
       Lines({L"---> [1] " + vrrp + L"1  INTEGER = -1",
              L"---> [2] " + vrrp + L"2  OCTET STRING = \"VRRP instance VI_1 now MASTER\"",
              L"---> [3] " + vrrp + L"3  IpAddress = 203.0.113.254",
              L"---> [4] " + vrrp + L"4  Counter32 = 4294967295",
              L"---> [5] " + vrrp + L"5  Gauge32 = 1000000",
              L"---> [6] " + vrrp + L"6  TimeTicks = 360000",
              L"---> [7] " + vrrp + L"7  OID = 1.3.6.1.2.1.1.1.0"})},
      {"v1-binary-empty-decimal-octets",
       Lines({L"---> [1] " + ucd + L"1  OCTET STRING = 0x00017F80FEFF",
              L"---> [2] " + ucd + L"2  OCTET STRING = 0x",
              L"---> [3] " + ucd + L"3  OCTET STRING = 0x0A141EFF",
              L"---> [4] " + ucd + L"4  NULL = NULL"})},
      {"v1-defaults-enterprise-agent-uptime",
       Lines({L"---> [1] 1.3.6.1.2.1.2.2.1.1.1  INTEGER = 1"})},
      {"v2c-coldStart-minimal", Lines({up + L"0", trap + L"1.3.6.1.6.3.1.1.5.1"})},
      {"v2c-linkUp-mibnames", Lines({up + L"987654", trap + L"1.3.6.1.6.3.1.1.5.4",
                                     L"---> [3] 1.3.6.1.2.1.2.2.1.1.2  INTEGER = 2",
                                     L"---> [4] 1.3.6.1.2.1.2.2.1.7.2  INTEGER = 1",
                                     L"---> [5] 1.3.6.1.2.1.2.2.1.8.2  INTEGER = 1",
                                     L"---> [6] 1.3.6.1.2.1.2.2.1.2.2  OCTET STRING = \"eth1\""})},
      {"v2c-alltypes", Lines({up + L"4294967295", trap + L"1.3.6.1.4.1.8072.2.3.0.1",
                              L"---> [3] " + all + L"1  INTEGER = 2147483647",
                              L"---> [4] " + all + L"2  INTEGER = -2147483648",
                              L"---> [5] " + all + L"3  OCTET STRING = \"hello world\"",
                              L"---> [6] " + all + L"4  OCTET STRING = 0xDEADBEEF00FF",
                              L"---> [7] " + all + L"5  OID = 1.3.6.1.4.1.8072.3.2.10",
                              L"---> [8] " + all + L"6  IpAddress = 192.0.2.1",
                              L"---> [9] " + all + L"7  Counter32 = 4294967295",
                              L"---> [10] " + all + L"8  Gauge32 = 0",
                              L"---> [11] " + all + L"9  TimeTicks = 4294967295",
                              L"---> [12] " + all + L"10  Counter64 = 18446744073709551615",
                              L"---> [13] " + all + L"11  NULL = NULL",
                              // BITS "0 3 9" travels as the octet string 90 40.
                              L"---> [14] " + all + L"12  OCTET STRING = 0x9040"})},
      {"v2c-counter64-mibtyped",
       Lines({up + L"5000", trap + L"1.3.6.1.4.1.99999.0.7",
              L"---> [3] 1.3.6.1.2.1.31.1.1.1.6.1  Counter64 = 1234567890123",
              L"---> [4] 1.3.6.1.2.1.31.1.1.1.10.1  Counter64 = 0",
              L"---> [5] 1.3.6.1.2.1.31.1.1.1.15.1  Gauge32 = 10000",
              L"---> [6] 1.3.6.1.2.1.2.2.1.10.1  Counter32 = 128"})},
      {"v2c-utf8-string", Lines({up + L"42", trap + L"1.3.6.1.4.1.99999.0.2",
                                 // The UTF-8 octets of the text, not printable ASCII.
                                 L"---> [3] 1.3.6.1.4.1.99999.2.1  OCTET STRING = "
                                 L"0x4772C3BCC39F6520E2809320E29C9320E697A5E69CAC"})},
      {"v2c-long-string-longform-lengths",
       Lines({up + L"31337", trap + L"1.3.6.1.4.1.99999.0.3",
              L"---> [3] 1.3.6.1.4.1.99999.3.1  OCTET STRING = \"" + kLongText + L"\""})},
      {"v2c-large-subids-oids",
       Lines({up + L"1", trap + L"1.3.6.1.4.1.2147483647.0.1",
              // 2.999 is sent as the first subidentifier 1079 (88 37).
              L"---> [3] " + big + L"1.128.16383.16384.2097151  OID = 2.999.3",
              L"---> [4] " + big + L"2  OID = 0.0",
              L"---> [5] " + big + L"3  OID = 1.3.6.1.4.1.4294967295"})},
      {"v2c-netsnmp-mibnames-vendor",
       Lines({up + L"78251", trap + L"1.3.6.1.4.1.8072.4.0.3",
              L"---> [3] 1.3.6.1.2.1.1.1.0  OCTET STRING = \"Linux test 6.1.0 x86_64\"",
              L"---> [4] 1.3.6.1.2.1.1.2.0  OID = 1.3.6.1.4.1.8072.3.2.10"})},
      {"v2c-opaque-float-double-u64-i64",
       Lines({up + L"100", trap + L"1.3.6.1.4.1.99999.0.4",
              L"---> [3] 1.3.6.1.4.1.99999.4.1  TAG 0x44 = 0x9F780440600000",
              L"---> [4] 1.3.6.1.4.1.99999.4.2  TAG 0x44 = 0x9F7908C002000000000000",
              L"---> [5] 1.3.6.1.4.1.99999.4.3  TAG 0x44 = 0x9F7B0900FFFFFFFFFFFFFFFF",
              L"---> [6] 1.3.6.1.4.1.99999.4.4  TAG 0x44 = 0x9F7A01FB"})},
      {"v2c-inform-linkDown", Lines({up + L"5555", trap + L"1.3.6.1.6.3.1.1.5.3",
                                     L"---> [3] 1.3.6.1.2.1.2.2.1.1.1  INTEGER = 1",
                                     L"---> [4] 1.3.6.1.2.1.2.2.1.7.1  INTEGER = 1",
                                     L"---> [5] 1.3.6.1.2.1.2.2.1.8.1  INTEGER = 2"})},
      {"v2c-inform-snmpinform-mibnames",
       Lines({up + L"78380", trap + L"1.3.6.1.6.3.1.1.5.2",
              L"---> [3] 1.3.6.1.2.1.1.5.0  OCTET STRING = \"router-7\"",
              L"---> [4] 1.3.6.1.2.1.4.1.0  INTEGER = 1"})},
  };
}

class RealDatagramTest : public ::testing::TestWithParam<RealCase> {
 protected:
  static void SetUpTestSuite() { datagrams_ = new auto(test::LoadRealDatagrams()); }
  static void TearDownTestSuite() { delete datagrams_; }
  static const Octets& Datagram(const char* label) {
    const auto found = datagrams_->find(label);
    if (found == datagrams_->end()) throw std::runtime_error(std::string("no datagram ") + label);
    return found->second;
  }
  static std::map<std::string, Octets>* datagrams_;
};
std::map<std::string, Octets>* RealDatagramTest::datagrams_ = nullptr;

TEST_P(RealDatagramTest, DecodesTheBindingsThatWereSent) {
  EXPECT_EQ(DecodeAndFormat(Datagram(GetParam().label)), GetParam().block);
}

// Every proper prefix, from a heap block of exactly its size: the message header then announces
// more than there is, so each one is refused, and nothing outside the block is read.
TEST_P(RealDatagramTest, EveryTruncatedPrefixIsRefused) {
  const Octets& full = Datagram(GetParam().label);
  VarbindList records{{VarbindRecord{L"stale", L"", L"", L""}}, 1};
  for (size_t n = 0; n < full.size(); ++n) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[n]);
    std::copy(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n), block.get());
    EXPECT_FALSE(DecodeTrap(block.get(), n, records)) << "prefix of " << n;
    EXPECT_EQ(records.count, 0u) << "prefix of " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Captured, RealDatagramTest, ::testing::ValuesIn(RealCases()),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// The binding list of a real trap cut after every octet, with every enclosing length made to
// fit: the bindings wholly before the cut are decoded, the cut one ends the decoding.
TEST(TruncatedBindingList, KeepsTheBindingsBeforeTheCut) {
  const auto datagrams = test::LoadRealDatagrams();
  for (const char* label : {"v2c-alltypes", "v1-enterpriseSpecific-mixedtypes"}) {
    SCOPED_TRACE(label);
    const Octets& full = datagrams.at(label);
    VarbindList fullRecords;
    ASSERT_TRUE(DecodeTrap(full.data(), full.size(), fullRecords));

    // The layout of the real message: version and community, the PDU's fields before the
    // binding list (its last element), and where each binding ends inside the list.
    const auto message = ReadHeader(full.data(), 0, full.size());
    const auto version = ReadHeader(full.data(), message->valueStart, message->valueEnd);
    const auto community = ReadHeader(full.data(), version->valueEnd, message->valueEnd);
    const auto pdu = ReadHeader(full.data(), community->valueEnd, message->valueEnd);
    size_t listStart = pdu->valueStart;
    auto list = ReadHeader(full.data(), listStart, pdu->valueEnd);
    while (list->valueEnd != pdu->valueEnd) {
      listStart = list->valueEnd;
      list = ReadHeader(full.data(), listStart, pdu->valueEnd);
    }
    std::vector<size_t> bindingEnds;
    for (size_t p = list->valueStart; p < list->valueEnd;) {
      p = ReadHeader(full.data(), p, list->valueEnd)->valueEnd;
      bindingEnds.push_back(p - list->valueStart);
    }
    ASSERT_EQ(bindingEnds.size(), fullRecords.count);

    auto slice = [&](size_t from, size_t to) {
      return Octets(full.begin() + static_cast<std::ptrdiff_t>(from),
                    full.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const Octets versionAndCommunity = slice(message->valueStart, community->valueEnd);
    const Octets pduFields = slice(pdu->valueStart, listStart);
    const uint8_t pduTag = full[community->valueEnd];

    for (size_t cut = 0; cut <= list->length; ++cut) {
      const Octets rebuilt =
          Tlv(0x30,
              Concat({versionAndCommunity,
                      Tlv(pduTag, Concat({pduFields, Tlv(0x30, slice(list->valueStart,
                                                                     list->valueStart + cut))}))}));
      std::unique_ptr<uint8_t[]> block(new uint8_t[rebuilt.size()]);
      std::copy(rebuilt.begin(), rebuilt.end(), block.get());

      size_t whole = 0;
      while (whole < bindingEnds.size() && bindingEnds[whole] <= cut) ++whole;
      const VarbindList expected{fullRecords.records, whole};

      VarbindList records;
      const bool decoded = DecodeTrap(block.get(), rebuilt.size(), records);
      EXPECT_EQ(decoded, whole != 0) << "cut at " << cut;
      EXPECT_EQ(BlockText(records, decoded), BlockText(expected, whole != 0)) << "cut at " << cut;
    }
  }
}

// ---- Built messages: each rule for malformed or unusual input.

Octets Binding(const std::string& hex) { return Tlv(0x30, FromHex(hex)); }

const Octets kVersion = FromHex("02 01 01");
const Octets kCommunity = FromHex("04 06 70 75 62 6C 69 63");
const Octets kPduFields = FromHex("02 01 07 02 01 00 02 01 00");
const std::string kSysUpTimeName = "06 08 2B 06 01 02 01 01 03 00";
const Octets kUptime = Binding(kSysUpTimeName + "43 02 01 F4");
const Octets kTrapOid =
    Binding("06 0A 2B 06 01 06 03 01 01 04 01 00  06 09 2B 06 01 06 03 01 01 05 03");
const Octets kTwoBindings = Concat({kUptime, kTrapOid});
const std::wstring kUptimeLine = L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 500";
const std::wstring kTwoLines =
    Lines({kUptimeLine, L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.3"});

Octets MessageAround(const Octets& pduContent) {
  return Tlv(0x30, Concat({kVersion, kCommunity, Tlv(0xA7, pduContent)}));
}

Octets WithFirstOctet(Octets octets, uint8_t first) {
  octets[0] = first;
  return octets;
}

Octets WithoutLastOctet(Octets octets) {
  octets.pop_back();
  return octets;
}

struct BuiltCase {
  const char* name;
  Octets datagram;
  std::wstring block;
};

class BuiltMessageTest : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltMessageTest, GivesTheDefinedResult) {
  const Octets& datagram = GetParam().datagram;
  // A heap block of exactly the datagram's size, so that any read outside it is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[datagram.size()]);
  std::copy(datagram.begin(), datagram.end(), block.get());
  VarbindList records;
  const bool decoded = DecodeTrap(block.get(), datagram.size(), records);
  EXPECT_EQ(decoded, records.count != 0);
  EXPECT_EQ(BlockText(records, decoded), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    MessageRejected, BuiltMessageTest,
    ::testing::Values(
        BuiltCase{"Empty", {}, kNotDecoded}, BuiltCase{"OneOctet", {0x30}, kNotDecoded},
        BuiltCase{"NotASequence", WithFirstOctet(V2cMessage(kTwoBindings), 0x31), kNotDecoded},
        BuiltCase{"MessageLongerThanDatagram", WithoutLastOctet(V2cMessage(kTwoBindings)),
                  kNotDecoded},
        BuiltCase{
            "IndefiniteMessageLength",
            Concat({FromHex("30 80"), kVersion, kCommunity,
                    Tlv(0xA7, Concat({kPduFields, Tlv(0x30, kTwoBindings)})), FromHex("00 00")}),
            kNotDecoded},
        BuiltCase{"VersionUnreadable", FromHex("30 01 02"), kNotDecoded},
        BuiltCase{"VersionPastTheMessage", FromHex("30 03 02 05 00 00 00 00"), kNotDecoded},
        BuiltCase{"CommunityUnreadable", FromHex("30 03 02 01 00"), kNotDecoded},
        BuiltCase{"PduMissing", Tlv(0x30, Concat({kVersion, kCommunity})), kNotDecoded},
        BuiltCase{"PduEmpty", MessageAround({}), kNotDecoded},
        BuiltCase{"PduPastTheMessage",
                  Concat({Tlv(0x30, Concat({kVersion, kCommunity, FromHex("A7 04 30 00")})),
                          FromHex("00 00")}),
                  kNotDecoded},
        BuiltCase{"PduOfOneStrayOctet", MessageAround({0x30}), kNotDecoded},
        BuiltCase{"PduLastElementNotASequence", MessageAround(kPduFields), kNotDecoded},
        BuiltCase{"ReadableElementAfterTheList",
                  MessageAround(Concat({kPduFields, Tlv(0x30, kTwoBindings), FromHex("05 00")})),
                  kNotDecoded},
        BuiltCase{"EmptyBindingList", V2cMessage({}), kNotDecoded},
        BuiltCase{"FirstBindingRunsPastTheList", V2cMessage(FromHex("30 05 06 01 2B")),
                  kNotDecoded},
        BuiltCase{"OnlyBindingSkipped", V2cMessage(Binding("02 01 05 02 01 01")), kNotDecoded},
        BuiltCase{"HugeLengthOfTheList",
                  MessageAround(Concat({kPduFields, FromHex("30 84 FF FF FF F0")})), kNotDecoded}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    MessageAccepted, BuiltMessageTest,
    ::testing::Values(
        BuiltCase{"V2cTrap", V2cMessage(kTwoBindings), kTwoLines},
        BuiltCase{"GetRequestPdu", V2cMessage(kTwoBindings, kGetRequestPduTag), kTwoLines},
        BuiltCase{"V1TrapPdu", V2cMessage(kTwoBindings, kTrapV1PduTag, FromHex("02 01 00")),
                  kTwoLines},
        BuiltCase{"AnyVersionValue", V2cMessage(kTwoBindings, 0xA7, FromHex("02 01 05")),
                  kTwoLines},
        BuiltCase{"VersionOfAnyType", V2cMessage(kTwoBindings, 0xA7, FromHex("04 00")), kTwoLines},
        BuiltCase{"OctetsAfterTheMessageIgnored",
                  Concat({V2cMessage(kTwoBindings), FromHex("DE AD BE EF")}), kTwoLines},
        BuiltCase{"StrayOctetAfterTheListIgnored",
                  MessageAround(Concat({kPduFields, Tlv(0x30, kTwoBindings), FromHex("00")})),
                  kTwoLines},
        BuiltCase{"ListAsOnlyPduElement", MessageAround(Tlv(0x30, kTwoBindings)), kTwoLines},
        BuiltCase{"LongFormLengthsEverywhere",
                  FromHex("30 84 00 00 00 38  02 81 01 01  04 82 00 06 70 75 62 6C 69 63"
                          "A7 83 00 00 25  02 01 07 02 01 00 02 01 00"
                          "30 81 19  30 84 00 00 00 13 06 84 00 00 00 08 2B 06 01 02 01 01 03 00"
                          "43 81 02 01 F4"),
                  Lines({kUptimeLine})}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Bindings, BuiltMessageTest,
    ::testing::Values(
        BuiltCase{"IntegerNameSkippedWithoutGap",
                  V2cMessage(Concat({Binding("02 01 05 43 01 01"), kTwoBindings})), kTwoLines},
        BuiltCase{"BindingNotASequenceSkipped",
                  V2cMessage(Concat({Tlv(0x31, FromHex(kSysUpTimeName + "02 01 01")), kUptime,
                                     Tlv(0xA0, {}), kTrapOid})),
                  kTwoLines},
        BuiltCase{"NameUnreadableSkipped",
                  V2cMessage(Concat({Binding("06"), kUptime, Binding("06 05 2B"), kTrapOid})),
                  kTwoLines},
        BuiltCase{"EmptyBindingSkipped", V2cMessage(Concat({Binding(""), kTwoBindings})),
                  kTwoLines},
        BuiltCase{"NameOnly",
                  V2cMessage(Concat({kUptime, Binding("06 08 2B 06 01 02 01 01 05 00")})),
                  Lines({kUptimeLine, L"---> [2] 1.3.6.1.2.1.1.5.0  (no value) = "})},
        BuiltCase{"ValueHeaderCut", V2cMessage(Concat({Binding(kSysUpTimeName + "04"), kTrapOid})),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  (no value) = ",
                         L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.3"})},
        BuiltCase{"ValueRunsPastItsBinding",
                  V2cMessage(Concat({Binding(kSysUpTimeName + "04 05 41"), kTrapOid})),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  (no value) = ",
                         L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.3"})},
        BuiltCase{"IndefiniteValueLength", V2cMessage(Binding(kSysUpTimeName + "04 80 41 00 00")),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  (no value) = "})},
        BuiltCase{"OctetsAfterTheValueIgnored",
                  V2cMessage(Binding(kSysUpTimeName + "43 01 07 FF FF 02 01 09")),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 7"})},
        BuiltCase{"BindingRunsPastTheListStops",
                  V2cMessage(Concat({kUptime, FromHex("30 7F 06 01 00"), kTrapOid})),
                  Lines({kUptimeLine})},
        BuiltCase{"BindingHeaderCutStops", V2cMessage(Concat({kUptime, FromHex("30")})),
                  Lines({kUptimeLine})},
        BuiltCase{"IndefiniteBindingStops",
                  V2cMessage(Concat({kUptime, FromHex("30 80"), kTrapOid, FromHex("00 00")})),
                  Lines({kUptimeLine})},
        BuiltCase{"LyingBindingLengthStops",
                  V2cMessage(Concat({kUptime, FromHex("30 84 FF FF FF FF"), kTrapOid})),
                  Lines({kUptimeLine})},
        BuiltCase{"FiveLengthOctetsStop",
                  V2cMessage(Concat({kUptime, FromHex("30 85 00 00 00 00 17"), kTrapOid})),
                  Lines({kUptimeLine})},
        BuiltCase{"EmptyName", V2cMessage(Binding("06 00 02 01 01")),
                  Lines({L"---> [1]   INTEGER = 1"})},
        BuiltCase{"ExceptionValue", V2cMessage(Binding(kSysUpTimeName + "81 00")),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  TAG 0x81 = 0x"})},
        BuiltCase{"OverLongInteger",
                  V2cMessage(Binding(kSysUpTimeName + "02 0C 7F 7F 7F 7F FF FF FF FF FF FF FF FE")),
                  Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  INTEGER = -2"})}),
    [](const auto& info) { return std::string(info.param.name); });

// A long and deep identifier: every arc, no limit but the datagram.
TEST(DecodeTrapLimits, IdentifierOfThousandsOfArcs) {
  Octets name{0x2B};
  for (int i = 0; i < 3000; ++i) name.insert(name.end(), {0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
  const Octets datagram = V2cMessage(Tlv(0x30, Concat({Tlv(0x06, name), FromHex("05 00")})));
  VarbindList list;
  ASSERT_TRUE(DecodeTrap(datagram.data(), datagram.size(), list));
  ASSERT_EQ(list.count, 1u);
  std::wstring expected = L"1.3";
  for (int i = 0; i < 3000; ++i) expected += L".4294967295";
  EXPECT_EQ(list.records[0].oid, expected);
  EXPECT_EQ(list.records[0].type, L"NULL");
}

// ---- Names from the OID name table.

// Numeric values: the negative last word makes each no reference, so its numbers are the OID.
const char kNamedOids[] =
    "sysUpTime OBJECT IDENTIFIER ::= { 1 3 6 1 2 1 1 3 -1 }\n"
    "exampleCounter OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 99999 1 1 -1 }\n"
    "linkDown OBJECT IDENTIFIER ::= { 1 3 6 1 6 3 1 1 5 3 -1 }\n";

class NamedBindingTest : public ::testing::Test {
 protected:
  void SetUp() override { test::LoadMibText(kNamedOids); }
  void TearDown() override { test::EmptyMibTables(); }
};

TEST_F(NamedBindingTest, NamesOnlyTheExactIdentifierOfTheBinding) {
  const Octets datagram =
      V2cMessage(Concat({kTwoBindings, Binding("06 0A 2B 06 01 04 01 86 8D 1F 01 01  41 01 2A")}));
  // sysUpTime.0 finds no name through sysUpTime; the OID value linkDown is not named either.
  EXPECT_EQ(DecodeAndFormat(datagram),
            Lines({kUptimeLine, L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.3",
                   L"---> [3] 1.3.6.1.4.1.99999.1.1 (exampleCounter)  Counter32 = 42"}));
}

TEST_F(NamedBindingTest, LookupsSeeTheTableAsItIsAtEachCall) {
  const Octets datagram = V2cMessage(Binding(kSysUpTimeName + "43 01 01"));
  EXPECT_EQ(DecodeAndFormat(datagram), Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 1"}));
  test::LoadMibText(std::string(kNamedOids) +
                    "sysUpTimeInstance OBJECT IDENTIFIER ::= { 1 3 6 1 2 1 1 3 0 -1 }\n");
  EXPECT_EQ(DecodeAndFormat(datagram),
            Lines({L"---> [1] 1.3.6.1.2.1.1.3.0 (sysUpTimeInstance)  TimeTicks = 1"}));
}

// A reload on another thread replaces the table while traps are decoded: each lookup sees the
// table either before or after, never a torn one.
TEST_F(NamedBindingTest, DecodingWhileTheTableIsReloaded) {
  const Octets datagram = V2cMessage(Binding("06 0A 2B 06 01 04 01 86 8D 1F 01 01  41 01 2A"));
  const std::wstring unnamed = Lines({L"---> [1] 1.3.6.1.4.1.99999.1.1  Counter32 = 42"});
  const std::wstring named =
      Lines({L"---> [1] 1.3.6.1.4.1.99999.1.1 (exampleCounter)  Counter32 = 42"});
  std::thread reloader([] {
    for (int i = 0; i < 200; ++i) {
      if (i % 2 == 0) {
        test::LoadMibText("exampleCounter OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 99999 1 1 -1 }\n");
      } else {
        test::EmptyMibTables();
      }
    }
  });
  VarbindList records;
  for (int i = 0; i < 200; ++i) {
    const bool decoded = DecodeTrap(datagram.data(), datagram.size(), records);
    const std::wstring block = BlockText(records, decoded);
    EXPECT_TRUE(block == named || block == unnamed) << "decode " << i;
  }
  reloader.join();
}

// ---- The caller's list and the block.

TEST(DecodeTrapList, HoldsExactlyTheLatestDatagramsRecords) {
  const auto datagrams = test::LoadRealDatagrams();
  const Octets& many = datagrams.at("v2c-alltypes");
  const Octets& two = datagrams.at("v2c-coldStart-minimal");
  VarbindList records;
  ASSERT_TRUE(DecodeTrap(many.data(), many.size(), records));
  EXPECT_EQ(records.count, 14u);
  ASSERT_TRUE(DecodeTrap(two.data(), two.size(), records));
  ASSERT_EQ(records.count, 2u);
  EXPECT_EQ(BlockText(records, true),
            Lines({L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 0",
                   L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.6.3.1.1.5.1"}));
  EXPECT_FALSE(DecodeTrap(many.data(), 3, records));
  EXPECT_EQ(records.count, 0u);
}

// A list that keeps its surplus records: each datagram's block is the one it gives alone, and
// the records after the count stay for the next datagram.
TEST(DecodeTrapList, KeepsTheSurplusButShowsOnlyTheLatestDatagramsRecords) {
  const auto datagrams = test::LoadRealDatagrams();
  VarbindList list;
  size_t kept = 0;
  for (const char* label : {"v2c-alltypes", "v2c-coldStart-minimal", "v1-coldStart-novarbinds",
                            "v1-linkDown-ifIndex3", "v2c-alltypes"}) {
    const Octets& datagram = datagrams.at(label);
    bool alone = false;
    const std::wstring expected = DecodeAndFormat(datagram, &alone);
    EXPECT_EQ(DecodeTrap(datagram.data(), datagram.size(), list), alone) << label;
    EXPECT_EQ(BlockText(list, alone), expected) << label;
    kept = std::max(kept, list.count);
    EXPECT_EQ(list.records.size(), kept) << label;
  }
}

TEST(AppendStoredVarbindBlock, AppendsToTheCallersBytes) {
  const std::vector<VarbindRecord> records = {
      {L"1.3.6.1.2.1.1.3.0", L"", L"TimeTicks", L"360"},
      {L"1.3.6.1.4.1.99999.1.1", L"exampleCounter", L"Counter32", L"42"},
      {L"", L"", L"(no value)", L""}};
  std::string entry = "header\r\r\n";
  AppendStoredVarbindBlock(VarbindList{records, records.size()}, true, entry);
  EXPECT_EQ(entry,
            "header\r\r\n---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 360\r\r\n"
            "---> [2] 1.3.6.1.4.1.99999.1.1 (exampleCounter)  Counter32 = 42\r\r\n"
            "---> [3]   (no value) = \r\r\n");
  std::string notDecoded = "x";
  AppendStoredVarbindBlock(VarbindList{records, records.size()}, false, notDecoded);
  EXPECT_EQ(notDecoded, "x" + EncodeFileText(kNotDecoded));
  EXPECT_EQ(BlockText(VarbindList{}, false), kNotDecoded);
}

// The block's text by the layout, written here apart from the journal's own code.
std::wstring LayoutText(const std::vector<VarbindRecord>& records, bool decoded) {
  if (!decoded) return kNotDecoded;
  std::wstring text;
  for (size_t i = 0; i < records.size(); ++i) {
    const VarbindRecord& record = records[i];
    text += L"---> [" + std::to_wstring(i + 1) + L"] " + record.oid;
    if (!record.name.empty()) text += L" (" + record.name + L")";
    text += L"  " + record.type + L" = " + record.value + L"\r\n";
  }
  return text;
}

// The block composed as stored bytes is what the write rule makes of the block's text, for texts
// of one byte per character (up to U+00FF) and for those the rule replaces (above U+00FF, a
// surrogate pair as one character, a lone surrogate) or widens (a line feed).
TEST(AppendStoredVarbindBlock, IsTheWriteRuleOfTheBlocksText) {
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  const std::vector<std::vector<VarbindRecord>> cases = {
      {{L"1.3.6.1.2.1.1.3.0", L"", L"TimeTicks", L"360"},
       {L"1.3.6.1.6.3.1.1.4.1.0", L"snmpTrapOID.0", L"OID", L"1.3.6.1.6.3.1.1.5.3"}},
      {{L"1.3.6.1.4.1.1", L"caf\u00e9\u00ff\u0080", L"OCTET STRING", L"\"a\u00a0b\""}},
      {{L"1.3.6.1.4.1.2", L"\u0100\u20ac\ufffd", L"TAG 0x5F", L"\U0001F600x"},
       {L"1.3.6.1.4.1.3", L"name" + lone, lone + L"type", L"line\nfeed"},
       // Longer texts, whose exceptions come after many plain characters.
       {L"1.3.6.1.4.1.4.1.2.3.4.5.6.7.8.9", L"0123456789abcdefghij\u00e9\u0100", L"OCTET STRING",
        L"\"0123456789abcdef0123456789abcdef\n\u00ff\""}},
      {{L"", L"", L"(no value)", L""}},
  };
  for (const auto& records : cases) {
    for (const bool decoded : {true, false}) {
      std::string stored = "x";
      AppendStoredVarbindBlock(VarbindList{records, records.size()}, decoded, stored);
      EXPECT_EQ(stored, "x" + EncodeFileText(LayoutText(records, decoded)))
          << records[0].oid.size() << decoded;
    }
  }
  std::string stored;
  AppendStoredVarbindBlock(VarbindList{cases[1], 1}, true, stored);
  EXPECT_EQ(stored,
            "---> [1] 1.3.6.1.4.1.1 (caf\xE9\xFF\x80)  OCTET STRING = \"a\xA0"
            "b\"\r\r\n");
  stored.clear();
  AppendStoredVarbindBlock(VarbindList{cases[2], 3}, true, stored);
  EXPECT_EQ(stored,
            "---> [1] 1.3.6.1.4.1.2 (?\?\?)  TAG 0x5F = ?x\r\r\n"
            "---> [2] 1.3.6.1.4.1.3 (name?)  ?type = line\r\nfeed\r\r\n"
            "---> [3] 1.3.6.1.4.1.4.1.2.3.4.5.6.7.8.9 (0123456789abcdefghij\xE9?)  OCTET STRING = "
            "\"0123456789abcdef0123456789abcdef\r\n\xFF\"\r\r\n");
  // The list's form takes its first `count` records only.
  VarbindList list{cases[0], 1};
  stored.clear();
  AppendStoredVarbindBlock(list, true, stored);
  EXPECT_EQ(stored, "---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 360\r\r\n");
}

}  // namespace
}  // namespace vx
