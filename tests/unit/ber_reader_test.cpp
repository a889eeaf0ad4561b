// The bounded BER header reader and the INTEGER and OBJECT IDENTIFIER content decoders.
#include "snmp/ber_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "snmp_test_data.h"

namespace vx {
namespace {

using test::FromHex;
using test::Octets;

struct HeaderCase {
  const char* name;
  const char* hex;  // the buffer; the header is read at position 0
  size_t bound;     // exclusive; kWhole means the whole buffer
  bool readable;
  uint8_t tag = 0;
  size_t valueStart = 0;
  uint32_t length = 0;
};
constexpr size_t kWhole = ~size_t{0};

class ReadHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Each buffer is copied to a heap block of exactly the bound's size, so that a read at or past
// the bound is caught by the address sanitizer.
TEST_P(ReadHeaderTest, ReadsWithinTheBound) {
  const HeaderCase& c = GetParam();
  const Octets all = FromHex(c.hex);
  const size_t bound = c.bound == kWhole ? all.size() : c.bound;
  ASSERT_LE(bound, all.size());
  std::unique_ptr<uint8_t[]> block(new uint8_t[bound]);
  std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(bound), block.get());

  const auto header = ReadHeader(block.get(), 0, bound);
  ASSERT_EQ(header.has_value(), c.readable);
  if (!c.readable) return;
  EXPECT_EQ(header->tag, c.tag);
  EXPECT_EQ(header->valueStart, c.valueStart);
  EXPECT_EQ(header->length, c.length);
  EXPECT_EQ(header->valueEnd, c.valueStart + c.length);
  EXPECT_LE(header->valueEnd, bound);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ReadHeaderTest,
    ::testing::Values(
        HeaderCase{"EmptyValueAtTheBound", "02 00", kWhole, true, 0x02, 2, 0},
        HeaderCase{"EmptyValueOneOctetShort", "02 00", 1, false},
        HeaderCase{"NothingBeforeTheBound", "02 00", 0, false},
        HeaderCase{"ShortForm", "04 03 61 62 63", kWhole, true, 0x04, 2, 3},
        HeaderCase{"LongFormOneOctet", "04 81 05 01 02 03 04 05", kWhole, true, 0x04, 3, 5},
        HeaderCase{"LongFormTwoOctets", "30 82 00 02 05 00", kWhole, true, 0x30, 4, 2},
        HeaderCase{"LongFormNonMinimalFourOctets", "04 84 00 00 00 05 01 02 03 04 05", kWhole, true,
                   0x04, 6, 5},
        HeaderCase{"IndefiniteForm", "04 80 01 02 00 00", kWhole, false},
        HeaderCase{"FiveLengthOctets", "04 85 00 00 00 00 01 41", kWhole, false},
        HeaderCase{"LengthOctetsCutByTheBound", "04 82 00 01 41", 3, false},
        HeaderCase{"LengthOctetsEndAtTheBound", "04 82 00 00", kWhole, true, 0x04, 4, 0},
        HeaderCase{"ValueOneOctetPastTheBound", "04 03 61 62", kWhole, false},
        HeaderCase{"ValueEndsAtTheBound", "04 02 61 62 63", 4, true, 0x04, 2, 2},
        HeaderCase{"LargestLengthWouldWrap", "04 84 FF FF FF FF 00", kWhole, false},
        HeaderCase{"LongLengthPastTheBound", "04 83 01 00 00 00", kWhole, false},
        HeaderCase{"HighTagNumberFormTakenAsOneOctet", "1F 01 41", kWhole, true, 0x1F, 2, 1},
        HeaderCase{"ContextTagKept", "A7 00", kWhole, true, 0xA7, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadHeader, ReadsAtAPositionInsideTheBuffer) {
  const Octets data = FromHex("30 05 02 01 07 04 00");
  const auto header = ReadHeader(data.data(), 2, 5);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->tag, 0x02);
  EXPECT_EQ(header->valueStart, 4u);
  EXPECT_EQ(header->valueEnd, 5u);
  // Nested past its parent: the INTEGER is whole, but not within a bound of 4.
  EXPECT_FALSE(ReadHeader(data.data(), 2, 4));
}

TEST(ReadHeader, PositionsAtOrPastTheBoundFailWithoutReading) {
  // No buffer at all: any read would crash.
  EXPECT_FALSE(ReadHeader(nullptr, 0, 0));
  EXPECT_FALSE(ReadHeader(nullptr, 0, 1));
  EXPECT_FALSE(ReadHeader(nullptr, 4, 5));
  EXPECT_FALSE(ReadHeader(nullptr, 7, 5));
  EXPECT_FALSE(ReadHeader(nullptr, ~size_t{0}, ~size_t{0}));
  EXPECT_FALSE(ReadHeader(nullptr, ~size_t{0} - 1, 3));
}

struct IntegerCase {
  const char* name;
  const char* hex;
  uint64_t value;
};

class DecodeIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(DecodeIntegerTest, DecodesTwosComplement) {
  const Octets octets = FromHex(GetParam().hex);
  EXPECT_EQ(DecodeInteger(octets), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Integers, DecodeIntegerTest,
    ::testing::Values(
        IntegerCase{"Empty", "", 0}, IntegerCase{"MinusOne", "FF", ~uint64_t{0}},
        IntegerCase{"LeadingZeroKeepsPositive", "00 FF", 255},
        IntegerCase{"MinusOneTwentyEight", "80", static_cast<uint64_t>(-128)},
        IntegerCase{"Int32Max", "7F FF FF FF", 2147483647},
        IntegerCase{"FourOnesSignExtended", "FF FF FF FF", ~uint64_t{0}},
        IntegerCase{"Unsigned32Max", "00 FF FF FF FF", 4294967295u},
        IntegerCase{"SevenOctetsSignExtended", "80 00 00 00 00 00 00", 0xFF80000000000000u},
        IntegerCase{"EightOctetsMostNegative", "80 00 00 00 00 00 00 00", 0x8000000000000000u},
        IntegerCase{"NineOctetsUnsignedMax", "00 FF FF FF FF FF FF FF FF", ~uint64_t{0}},
        IntegerCase{"OverLongKeepsLastEight", "12 34 00 00 00 00 00 00 00 2A", 42}),
    [](const auto& info) { return std::string(info.param.name); });

struct OidCase {
  const char* name;
  const char* hex;
  const wchar_t* text;
};

class OidTextTest : public ::testing::TestWithParam<OidCase> {};

TEST_P(OidTextTest, FormatsDottedDecimal) {
  const Octets octets = FromHex(GetParam().hex);
  std::wstring appended = L"x";
  AppendOidText(octets, appended);
  EXPECT_EQ(appended, L"x" + std::wstring(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Oids, OidTextTest,
    ::testing::Values(OidCase{"Empty", "", L""}, OidCase{"FirstOctetOnly", "2B", L"1.3"},
                      OidCase{"UnfinishedLastDropped", "2B 86", L"1.3"},
                      OidCase{"SysUpTimeInstance", "2B 06 01 02 01 01 03 00", L"1.3.6.1.2.1.1.3.0"},
                      OidCase{"TwoOctetSubidentifier", "2B 06 01 04 01 82 37", L"1.3.6.1.4.1.311"},
                      OidCase{"FirstSubidentifier120IsJointIsoItuT", "78", L"2.40"},
                      OidCase{"MultiOctetFirstSubidentifier", "88 37 03", L"2.999.3"},
                      OidCase{"UnfinishedFirstSubidentifierDropped", "88", L""},
                      OidCase{"FirstSubidentifier79", "4F", L"1.39"},
                      OidCase{"FirstOctetZero", "00", L"0.0"},
                      OidCase{"Unsigned32MaxArc", "2B 8F FF FF FF 7F", L"1.3.4294967295"},
                      OidCase{"Unsigned64MaxArc", "2B 81 FF FF FF FF FF FF FF FF 7F",
                              L"1.3.18446744073709551615"},
                      OidCase{"OverLongArcKeepsLow64Bits", "2B 82 80 80 80 80 80 80 80 80 81 00",
                              L"1.3.128"},
                      OidCase{"OnlyContinuationOctets", "2B FF FF FF", L"1.3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OidText, GivesTheArcs) {
  const Octets octets = FromHex("2B 06 01 04 01 82 37");
  std::wstring text;
  OidArcBuffer arcs;
  AppendOidText(octets, text, arcs);
  EXPECT_EQ(std::vector<uint64_t>(arcs.arcs, arcs.arcs + arcs.count),
            (std::vector<uint64_t>{1, 3, 6, 1, 4, 1, 311}));
  OidArcBuffer none;
  AppendOidText({}, text, none);
  EXPECT_EQ(none.count, 0u);
}

TEST(OidText, HugeIdentifierOfManyArcs) {
  Octets octets{0x2B};
  for (int i = 0; i < 20000; ++i) octets.insert(octets.end(), {0x81, 0x00});
  std::wstring text;
  OidArcBuffer arcs;
  AppendOidText(octets, text, arcs);
  ASSERT_EQ(arcs.count, 20002u);
  EXPECT_EQ(arcs.arcs[OidArcBuffer::kCapacity - 1], 128u);
  EXPECT_TRUE(text.ends_with(L".128"));
}

}  // namespace
}  // namespace vx
