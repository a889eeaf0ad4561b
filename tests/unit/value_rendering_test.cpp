// Type labels and value texts of the value elements of variable bindings.
#include "snmp/value_rendering.h"

#include <gtest/gtest.h>

#include "snmp/ber_tags.h"
#include "snmp_test_data.h"

namespace vx {
namespace {

using test::FromHex;
using test::Octets;

struct RenderCase {
  const char* name;
  uint8_t tag;
  std::string hex;
  const wchar_t* type;
  std::wstring value;
};

class RenderValueTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderValueTest, GivesTypeAndValue) {
  const RenderCase& c = GetParam();
  const Octets octets = FromHex(c.hex);
  std::wstring type;
  std::wstring value;
  RenderValueInto(c.tag, octets, type, value);
  EXPECT_EQ(type, c.type);
  EXPECT_EQ(value, c.value);
}

std::string Repeat(const char* hexOctet, int count) {
  std::string hex;
  for (int i = 0; i < count; ++i) hex += hexOctet;
  return hex;
}

std::wstring RepeatWide(const wchar_t* text, int count) {
  std::wstring out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Values, RenderValueTest,
    ::testing::Values(
        RenderCase{"Integer256", 0x02, "01 00", L"INTEGER", L"256"},
        RenderCase{"IntegerMinus200", 0x02, "FF 38", L"INTEGER", L"-200"},
        RenderCase{"IntegerEmpty", 0x02, "", L"INTEGER", L"0"},
        RenderCase{"IntegerMostNegative", 0x02, "80 00 00 00 00 00 00 00", L"INTEGER",
                   L"-9223372036854775808"},
        RenderCase{"IntegerNineOctetsShownSigned", 0x02, "00 FF FF FF FF FF FF FF FF", L"INTEGER",
                   L"-1"},
        RenderCase{"Counter32HighBit", 0x41, "00 80 00 00 00", L"Counter32", L"2147483648"},
        RenderCase{"Counter32Max", 0x41, "00 FF FF FF FF", L"Counter32", L"4294967295"},
        RenderCase{"Counter32PositiveFiveOctetsKept", 0x41, "01 00 00 00 00", L"Counter32",
                   L"4294967296"},
        RenderCase{"Counter32PositiveNineOctetsKept", 0x41, "00 80 00 00 00 00 00 00 05",
                   L"Counter32", L"9223372036854775813"},
        // Senders that leave out the leading zero octet: the value modulo 2^32.
        RenderCase{"Counter32OneOctetWithoutLeadingZero", 0x41, "FF", L"Counter32", L"4294967295"},
        RenderCase{"Counter32FourOctetsWithoutLeadingZero", 0x41, "80 00 00 00", L"Counter32",
                   L"2147483648"},
        RenderCase{"Counter32FourOnes", 0x41, "FF FF FF FF", L"Counter32", L"4294967295"},
        RenderCase{"Counter32NegativeNineOctets", 0x41, "FF 80 00 00 00 00 00 00 01", L"Counter32",
                   L"1"},
        RenderCase{"Gauge32OneOctetWithoutLeadingZero", 0x42, "80", L"Gauge32", L"4294967168"},
        RenderCase{"TimeTicksTwoOctetsWithoutLeadingZero", 0x43, "FF FE", L"TimeTicks",
                   L"4294967294"},
        RenderCase{"Counter64Max", 0x46, "00 FF FF FF FF FF FF FF FF", L"Counter64",
                   L"18446744073709551615"},
        RenderCase{"Counter64OneOctetSignExtended", 0x46, "FF", L"Counter64",
                   L"18446744073709551615"},
        RenderCase{"TimeTicksRawCount", 0x43, "01 68", L"TimeTicks", L"360"},
        RenderCase{"Gauge32Empty", 0x42, "", L"Gauge32", L"0"},
        RenderCase{"OctetStringPrintable", 0x04, "65 74 68 30", L"OCTET STRING", L"\"eth0\""},
        RenderCase{"OctetStringQuoteNotEscaped", 0x04, "61 22 62", L"OCTET STRING", L"\"a\"b\""},
        RenderCase{"OctetStringTildeAndSpace", 0x04, "20 7E", L"OCTET STRING", L"\" ~\""},
        RenderCase{"OctetStringOneSpace", 0x04, "20", L"OCTET STRING", L"\" \""},
        RenderCase{"OctetStringBinary", 0x04, "00 01 0A", L"OCTET STRING", L"0x00010A"},
        RenderCase{"OctetStringDeleteIsNotPrintable", 0x04, "41 7F", L"OCTET STRING", L"0x417F"},
        RenderCase{"OctetStringHighOctet", 0x04, "41 C3 A9", L"OCTET STRING", L"0x41C3A9"},
        RenderCase{"OctetStringEmpty", 0x04, "", L"OCTET STRING", L"0x"},
        RenderCase{"OctetStringThirtyPrintable", 0x04, Repeat("41", 30), L"OCTET STRING",
                   L"\"" + std::wstring(30, L'A') + L"\""},
        RenderCase{"OctetStringTwentyFourBinaryInFull", 0x04, Repeat("00", 24), L"OCTET STRING",
                   L"0x" + std::wstring(48, L'0')},
        RenderCase{"OctetStringThirtyBinaryCut", 0x04, Repeat("00", 30), L"OCTET STRING",
                   L"0x" + std::wstring(48, L'0') + L"..."},
        RenderCase{"OctetStringTwentyFiveBinaryCut", 0x04, Repeat("AB", 25), L"OCTET STRING",
                   L"0x" + RepeatWide(L"AB", 24) + L"..."},
        RenderCase{"OctetStringMixedLongCut", 0x04, "41" + Repeat("00", 29), L"OCTET STRING",
                   L"0x41" + std::wstring(46, L'0') + L"..."},
        RenderCase{"NullWithContent", 0x05, "01 02", L"NULL", L"NULL"},
        RenderCase{"NullEmpty", 0x05, "", L"NULL", L"NULL"},
        RenderCase{"Oid", 0x06, "2B 06 01 06 03 01 01 05 03", L"OID", L"1.3.6.1.6.3.1.1.5.3"},
        RenderCase{"OidEmpty", 0x06, "", L"OID", L""},
        RenderCase{"IpAddress", 0x40, "C0 A8 01 0A", L"IpAddress", L"192.168.1.10"},
        RenderCase{"IpAddressZeros", 0x40, "00 00 00 FF", L"IpAddress", L"0.0.0.255"},
        RenderCase{"IpAddressThreeOctets", 0x40, "0A 00 01", L"IpAddress", L"0x0A0001"},
        RenderCase{"IpAddressSixPrintable", 0x40, "61 62 63 64 65 66", L"IpAddress", L"\"abcdef\""},
        RenderCase{"IpAddressEmpty", 0x40, "", L"IpAddress", L"0x"},
        RenderCase{"OpaqueUnnamed", 0x44, "9F 78 04", L"TAG 0x44", L"0x9F7804"},
        RenderCase{"NoSuchObject", 0x80, "", L"TAG 0x80", L"0x"},
        RenderCase{"EndOfMibView", 0x82, "", L"TAG 0x82", L"0x"},
        RenderCase{"BooleanUnnamed", 0x01, "FF", L"TAG 0x01", L"0xFF"},
        RenderCase{"SequenceUnnamedPrintable", 0x30, "41 42", L"TAG 0x30", L"\"AB\""},
        RenderCase{"TagFF", 0xFF, "00", L"TAG 0xFF", L"0x00"},
        RenderCase{"Tag0A", 0x0A, "", L"TAG 0x0A", L"0x"}),
    [](const auto& info) { return std::string(info.param.name); });

std::wstring ValueText(uint8_t tag, const Octets& octets) {
  std::wstring type;
  std::wstring value;
  RenderValueInto(tag, octets, type, value);
  return value;
}

TEST(OctetStringForm, IsTheFormOfUnnamedTagsAndOddAddresses) {
  const Octets octets = FromHex("0A 00 01");
  EXPECT_EQ(ValueText(kOctetStringTag, octets), L"0x0A0001");
  EXPECT_EQ(ValueText(kOpaqueTag, octets), L"0x0A0001");
  EXPECT_EQ(ValueText(kIpAddressTag, octets), L"0x0A0001");
  EXPECT_EQ(ValueText(kOctetStringTag, {}), L"0x");
  const Octets address = FromHex("CB 00 71 FE");
  EXPECT_EQ(ValueText(kIpAddressTag, address), L"203.0.113.254");
  EXPECT_EQ(ValueText(kOctetStringTag, address), L"0xCB0071FE");
}

TEST(RenderValueInto, ReplacesWhatTheStringsHeld) {
  std::wstring type = L"old type that is long";
  std::wstring value = L"old value that is long";
  const Octets octets = FromHex("2A");
  RenderValueInto(0x02, octets, type, value);
  EXPECT_EQ(type, L"INTEGER");
  EXPECT_EQ(value, L"42");
}

}  // namespace
}  // namespace vx
