#include "mib/mib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace vx {
namespace {

struct LabelCase {
  const char* name;
  const char* module;
  const wchar_t* object;
  int64_t value;
  const wchar_t* label;  // "" for none
};

void PrintTo(const LabelCase& labelCase, std::ostream* out) { *out << labelCase.name; }

class SyntaxLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SyntaxLabel, NamesTheNumberTheModuleLists) {
  SyntaxTable table;
  ScanMibSyntax(GetParam().module, table);
  EXPECT_EQ(NamedNumberLabel(table, GetParam().object, GetParam().value), GetParam().label);
}

constexpr const char kStatus[] =
    "fooStatus OBJECT-TYPE\n"
    "    SYNTAX  INTEGER {\n"
    "                up(1),       -- ready to pass packets\n"
    "                down(2),\n"
    "                testing(3)   -- in some test mode, (4) is not one\n"
    "            }\n"
    "    MAX-ACCESS read-only\n"
    "    DESCRIPTION \"SYNTAX INTEGER { bogus(1) } in the prose counts for nothing;\n"
    "        nor does 'this' or -- this.\"\n"
    "    ::= { fooEntry 7 }\n";

constexpr const char kConventions[] =
    "Flag ::= TEXTUAL-CONVENTION\n"
    "    STATUS current\n"
    "    DESCRIPTION \"A flag.\"\n"
    "    SYNTAX INTEGER { true(1), false(2) }\n"
    "Level ::= INTEGER { low(-1), high(9223372036854775807) }\n"
    "Alias ::= TEXTUAL-CONVENTION\n"
    "    STATUS current\n"
    "    DESCRIPTION \"Another name.\"\n"
    "    SYNTAX Flag\n"
    "fooFlag OBJECT-TYPE SYNTAX Alias MAX-ACCESS read-write ::= { foo 1 }\n"
    "fooLevel OBJECT-TYPE SYNTAX Level ::= { foo 2 }\n"
    "fooOnly OBJECT-TYPE SYNTAX Flag { true(1) } ::= { foo 3 }\n"
    "fooCompliance MODULE-COMPLIANCE\n"
    "    MODULE\n"
    "    OBJECT fooFlag SYNTAX INTEGER { true(7) }\n"
    "    ::= { foo 4 }\n";

constexpr const char kOddShapes[] =
    "OBJECT-TYPE MACRO ::= BEGIN\n"
    "    TYPE NOTATION ::= \"SYNTAX\" Syntax\n"
    "    oddMacro OBJECT-TYPE SYNTAX INTEGER { inMacro(1) }\n"
    "END\n"
    "fooBits OBJECT-TYPE SYNTAX BITS { a(0), b(1) } ::= { foo 5 }\n"
    "fooSized OBJECT-TYPE SYNTAX OCTET STRING (SIZE(0..8)) ::= { foo 6 }\n"
    "fooBroken OBJECT-TYPE SYNTAX INTEGER { one(1), two } ::= { foo 7 }\n"
    "fooTwice OBJECT-TYPE SYNTAX INTEGER { first(1) } ::= { foo 8 }\n"
    "fooTwice OBJECT-TYPE SYNTAX INTEGER { second(1) } ::= { foo 9 }\n"
    "Loop ::= Loop\n"
    "fooLoop OBJECT-TYPE SYNTAX Loop ::= { foo 10 }\n"
    "FooEntry ::= SEQUENCE { fooIndex INTEGER, fooStatus INTEGER }\n"
    "fooAfter OBJECT-TYPE SYNTAX INTEGER { after(3) } ::= { foo 11 }\n"
    "Counter ::= [APPLICATION 1] IMPLICIT INTEGER { wrapped(0) }\n"
    "fooCount OBJECT-TYPE SYNTAX Counter ::= { foo 12 }\n";

INSTANTIATE_TEST_SUITE_P(
    Modules, SyntaxLabel,
    ::testing::Values(
        LabelCase{"MultiLineList", kStatus, L"fooStatus", 3, L"testing(3)"},
        LabelCase{"NumberNotListed", kStatus, L"fooStatus", 4, L""},
        LabelCase{"ProseIsNoSyntax", kStatus, L"fooEntry", 1, L""},
        LabelCase{"ThroughTwoConventions", kConventions, L"fooFlag", 2, L"false(2)"},
        LabelCase{"ConventionItself", kConventions, L"Flag", 1, L"true(1)"},
        LabelCase{"TypeAssignmentNegative", kConventions, L"fooLevel", -1, L"low(-1)"},
        LabelCase{"TypeAssignmentLargest", kConventions, L"fooLevel", 9223372036854775807,
                  L"high(9223372036854775807)"},
        LabelCase{"RefinementListsItsOwn", kConventions, L"fooOnly", 2, L""},
        LabelCase{"ComplianceChangesNothing", kConventions, L"fooFlag", 7, L""},
        LabelCase{"MacroBodyPassedOver", kOddShapes, L"oddMacro", 1, L""},
        LabelCase{"NamedBitsAreNoNumbers", kOddShapes, L"fooBits", 1, L""},
        LabelCase{"SizeIsNoList", kOddShapes, L"fooSized", 0, L""},
        LabelCase{"BrokenListGivesNone", kOddShapes, L"fooBroken", 1, L""},
        LabelCase{"FirstDefinitionStays", kOddShapes, L"fooTwice", 1, L"first(1)"},
        LabelCase{"TypeLoopEnds", kOddShapes, L"fooLoop", 1, L""},
        LabelCase{"AfterMembersAndBrokenList", kOddShapes, L"fooAfter", 3, L"after(3)"},
        LabelCase{"TaggedType", kOddShapes, L"fooCount", 0, L"wrapped(0)"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// The real modules, as an export reads them: IF-MIB's own enumeration, and TruthValue and
// RowStatus from SNMPv2-TC.
TEST(SyntaxOfRealModules, IfMibAndItsConventions) {
  SyntaxTable table;
  for (const char* module : {"mibs/IF-MIB.mib", "mibs/SNMPv2-TC.mib"}) {
    ScanMibSyntax(test::ReadBytes(test::TestDataPath(module)), table);
  }
  const std::vector<std::pair<std::wstring, std::pair<int64_t, std::wstring>>> expected = {
      {L"ifAdminStatus", {1, L"up(1)"}},
      {L"ifOperStatus", {7, L"lowerLayerDown(7)"}},
      {L"ifPromiscuousMode", {2, L"false(2)"}},
      {L"ifStackStatus", {4, L"createAndGo(4)"}},
      {L"ifLinkUpDownTrapEnable", {2, L"disabled(2)"}},
      {L"ifIndex", {1, L""}},
      {L"ifDescr", {1, L""}}};
  for (const auto& [object, labelled] : expected) {
    EXPECT_EQ(NamedNumberLabel(table, object, labelled.first), labelled.second) << object.c_str();
  }
}

// The 46 modules of the tree, read in two orders as two listings of the folder would give them:
// the labels are IF-MIB's and IP-MIB's in both, not those of the older RFC1213-MIB and
// RFC1158-MIB that define the same objects.
TEST(SyntaxOfRealModules, LabelsDoNotDependOnTheOrderOfTheFiles) {
  std::vector<std::filesystem::path> modules;
  for (const auto& entry : std::filesystem::directory_iterator(test::TestDataPath("mibs"))) {
    modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  ASSERT_GE(modules.size(), 46u);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "sorted");
    if (reversed) std::reverse(modules.begin(), modules.end());
    FileSyntaxTables files;
    for (const std::filesystem::path& module : modules) {
      ScanMibSyntax(test::ReadBytes(module), files[module.wstring()]);
    }
    const SyntaxTable table = MergeSyntaxTables(std::move(files));
    EXPECT_EQ(NamedNumberLabel(table, L"ifOperStatus", 5), L"dormant(5)");
    EXPECT_EQ(NamedNumberLabel(table, L"ifOperStatus", 7), L"lowerLayerDown(7)");
    EXPECT_EQ(NamedNumberLabel(table, L"ipForwarding", 1), L"forwarding(1)");
    EXPECT_EQ(NamedNumberLabel(table, L"ipForwarding", 2), L"notForwarding(2)");
    EXPECT_EQ(NamedNumberLabel(table, L"ifPromiscuousMode", 1), L"true(1)");
  }
}

}  // namespace
}  // namespace vx
