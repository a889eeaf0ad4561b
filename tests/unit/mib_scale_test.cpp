// MIB loading costs in proportion to its input, whatever the shape of the input: each hostile
// shape is loaded at two sizes, and four times the input may cost about four times the work,
// never the sixteen times of a quadratic cost. The work is counted, not timed, so that a busy
// machine cannot fail it: the characters the scanner looks through, the resolution steps of
// the table, and the load's heap allocations with the bytes they ask for (copies of what was
// already read grow them). The times are in bench/mib_load_bench. And a file scanned in place as
// bytes gives the tables that its decoded text gives, in every encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../bench/allocation_count.h"
#include "mib/mib.h"
#include "mib_load_shapes.h"
#include "mib_text_loads.h"

namespace vx {
namespace {

struct Cost {
  uint64_t scanned = 0;
  uint64_t steps = 0;
  uint64_t allocations = 0;
  uint64_t bytes = 0;
};

// One load of the bytes as a MIB file, from empty tables; emptying them is not counted.
Cost Load(const std::string& bytes) {
  test::EmptyMibTables();
  test::WriteScratchMib(bytes);
  const uint64_t scanned = ScanSteps();
  const uint64_t allocations = allocationCount.load();
  const uint64_t allocated = allocatedBytes.load();
  test::LoadMibFolderQuietly(test::ScratchMibFolder());
  Cost cost;
  cost.scanned = ScanSteps() - scanned;
  cost.steps = ResolutionSteps();
  cost.allocations = allocationCount.load() - allocations;
  cost.bytes = allocatedBytes.load() - allocated;
  test::EmptyMibTables();
  return cost;
}

class LoadCost : public ::testing::TestWithParam<test::LoadShape> {};

TEST_P(LoadCost, FourTimesTheInputCostsAboutFourTimesTheWork) {
  const test::LoadShape& shape = GetParam();
  const Cost small = Load(shape.make(shape.size));
  const Cost large = Load(shape.make(shape.size * 4));
  EXPECT_LE(large.scanned, small.scanned * 5 + 200) << small.scanned << " -> " << large.scanned;
  EXPECT_LE(large.steps, small.steps * 5 + 200) << small.steps << " -> " << large.steps;
  // Containers that double as they grow make the ratio a little more or less than four.
  EXPECT_LE(large.allocations, small.allocations * 6 + 200)
      << small.allocations << " -> " << large.allocations;
  EXPECT_LE(large.bytes, small.bytes * 6 + 65536) << small.bytes << " -> " << large.bytes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LoadCost, ::testing::ValuesIn(test::kLoadShapes),
                         [](const ::testing::TestParamInfo<test::LoadShape>& info) {
                           return std::string(info.param.name);
                         });

TEST(LoadCost, AFloodOfWordsIsResolvedOnce) {
  // One step per word: the chain is followed once while the file is read, and each of its 65
  // names once more in the resolution pass.
  const Cost cost = Load(test::WordFlood(20000));
  EXPECT_LE(cost.steps, 20000u + 4 * 65u);
}

struct EncodingCase {
  const char* name;
  std::string bytes;
};

class InPlaceScan : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(InPlaceScan, FindsWhatTheDecodedTextGives) {
  const test::BothScans scans = test::ScanBothWays(GetParam().bytes);
  EXPECT_EQ(scans.inPlace.names, scans.decoded.names);
  EXPECT_EQ(scans.inPlace.oidNames, scans.decoded.oidNames);
  EXPECT_FALSE(scans.decoded.names.empty());
  test::EmptyMibTables();
}

// Words and separators beyond ASCII: a no-break space (a space to the scanner), parents whose
// names are not ASCII, a Windows-1252 byte that is a space and one that is not.
const EncodingCase kEncodings[] = {
    {"Utf8Parent", "x OBJECT IDENTIFIER ::= { caf\xC3\xA9 1 }\ny OBJECT IDENTIFIER ::= { x 2 }\n"},
    {"Utf8NoBreakSpace",
     "x OBJECT IDENTIFIER ::= { enterprises\xC2\xA0 3 }\n"
     "y OBJECT IDENTIFIER ::= {\xC2\xA0x\xC2\xA0 4 }\n"},
    {"AnsiNoBreakSpace", "x OBJECT IDENTIFIER ::= {\xA0 enterprises\xA0 5\xA0}\n"},
    {"AnsiParent", "x OBJECT IDENTIFIER ::= { caf\xE9 6 }\nz OBJECT IDENTIFIER ::= { \x85 7 }\n"},
    {"AnsiNameAlias",
     "q OBJECT IDENTIFIER ::= { enterprises 8 }\n"
     "w OBJECT IDENTIFIER ::= { q\xA0 -1 }\n\xE9\n"},
    {"Utf8ByteOrderMark",
     "\xEF\xBB\xBFx OBJECT IDENTIFIER ::= { enterprises 1 }\n"
     "y OBJECT IDENTIFIER ::= { enterprises 2 }\n"},
};

INSTANTIATE_TEST_SUITE_P(Encodings, InPlaceScan, ::testing::ValuesIn(kEncodings),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vx
