// Lookups find an OID only by the exact text the tables write for it, or by its exact arcs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"

namespace vx {
namespace {

class OidLookup : public ::testing::Test {
 protected:
  // Numeric values ("name(n)" gives n; the negative last word makes each no reference).
  void SetUp() override {
    tables_ = test::LoadMibText(
        "one OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 1 -1 }\n"
        "negative OBJECT IDENTIFIER ::= { a(1) b(-2) -1 }\n"
        "widest OBJECT IDENTIFIER ::= { a(2147483647) b(-2147483648) -1 }\n"
        "zero OBJECT IDENTIFIER ::= { 0 0 -1 }\n");
  }
  void TearDown() override { test::EmptyMibTables(); }
  MibTables tables_;
};

// The tables write each arc in signed decimal, joined by dots.
TEST_F(OidLookup, TablesWriteSignedDecimalArcs) {
  EXPECT_EQ(tables_.oidNames,
            (std::map<std::wstring, std::wstring>{{L"0.0", L"zero"},
                                                  {L"1.-2", L"negative"},
                                                  {L"1.3.6.1.4.1.1", L"one"},
                                                  {L"2147483647.-2147483648", L"widest"}}));
}

struct TextCase {
  std::wstring text;
  std::wstring name;
};

TEST_F(OidLookup, ByTextOnlyAsJoinOidWritesIt) {
  const std::vector<TextCase> cases = {
      {L"1.3.6.1.4.1.1", L"one"},
      {L"1.-2", L"negative"},
      {L"2147483647.-2147483648", L"widest"},
      {L"0.0", L"zero"},
      {L"1.3.6.1.4.1.01", L""},
      {L"+1.3.6.1.4.1.1", L""},
      {L"1..3.6.1.4.1.1", L""},
      {L".1.3.6.1.4.1.1", L""},
      {L"1.3.6.1.4.1.1.", L""},
      {L"1.3.6.1.4.1.1 ", L""},
      {L"-0.0", L""},
      {L"1.3.6.1.4.1.4294967297", L""},
      {L"2147483648.-2147483648", L""},
      {L"1.3.6.1.4.1", L""},
      {L"1.3.6.1.4.1.1.0", L""},
      {L"", L""},
      {L"1.3.6.1.4.1.x", L""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(LookupOidName(c.text), c.name) << c.text;
}

struct ArcsCase {
  std::vector<uint64_t> arcs;
  bool found;
};

TEST_F(OidLookup, ByArcsExactlyAndWithinThirtyTwoBits) {
  const std::vector<ArcsCase> cases = {
      {{1, 3, 6, 1, 4, 1, 1}, true},
      {{1, 3, 6, 1, 4, 1}, false},
      {{1, 3, 6, 1, 4, 1, 1, 0}, false},
      // 2^32 + 1 would become 1 if cut to 32 bits.
      {{1, 3, 6, 1, 4, 1, (uint64_t{1} << 32) + 1}, false},
      // The negative arc -2 as an unsigned 32-bit pattern is no received arc of it.
      {{1, 0xFFFFFFFEu}, false},
      {{}, false},
  };
  std::wstring name = L"stale";
  for (const ArcsCase& c : cases) {
    EXPECT_EQ(LookupOidName(c.arcs, name), c.found);
    EXPECT_EQ(name, c.found ? L"one" : L"");
  }
}

}  // namespace
}  // namespace vx
