// What the MIB file scanner records, seen in the tables after a load of the text as a MIB file:
// the pending definitions (a parent and an arc) and the names recorded while parsing (a name
// that is not pending got its OID from the parse, not from the resolution pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace vx {
namespace {

// "name parent arc" for every pending definition, sorted.
std::vector<std::wstring> PendingSummary(const MibTables& tables) {
  std::vector<std::wstring> lines;
  for (const auto& [name, entry] : tables.names) {
    if (entry.pending)
      lines.push_back(name + L" " + entry.parent + L" " + std::to_wstring(entry.arc));
  }
  return lines;
}

// "name=oid" for every name recorded while parsing, sorted.
std::vector<std::wstring> RecordedSummary(const MibTables& tables) {
  std::vector<std::wstring> lines;
  for (const auto& [name, entry] : tables.names) {
    if (!entry.pending && !entry.oid.empty()) lines.push_back(name + L"=" + entry.oid);
  }
  return lines;
}

struct ScanCase {
  const char* name;
  std::wstring text;
  std::vector<std::wstring> pending;   // sorted "name parent arc"
  std::vector<std::wstring> recorded;  // sorted "name=oid"
};

class MibScan : public ::testing::TestWithParam<ScanCase> {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
};

// The text as the bytes of a file (scanned without widening when ASCII), and as a file that the
// loader decodes whole (a no-break space after the text makes it).
TEST_P(MibScan, RecordsExactlyTheseDefinitions) {
  const std::string bytes = platform::ToUtf8(GetParam().text);
  for (const std::string& file : {bytes, bytes + "\xC2\xA0"}) {
    const MibTables tables = test::LoadMibText(file);
    EXPECT_EQ(PendingSummary(tables), GetParam().pending);
    EXPECT_EQ(RecordedSummary(tables), GetParam().recorded);
  }
}

const std::wstring kFooMib =
    L"FOO-MIB DEFINITIONS ::= BEGIN\n"
    L"IMPORTS MODULE-IDENTITY, OBJECT-TYPE, enterprises FROM SNMPv2-SMI;\n"
    L"fooMIB MODULE-IDENTITY\n"
    L"    LAST-UPDATED \"202401010000Z\"\n"
    L"    DESCRIPTION \"A small module.\"\n"
    L"    ::= { enterprises 42 }\n"
    L"fooObjects OBJECT IDENTIFIER ::= { fooMIB 1 }\n"
    L"fooStatus OBJECT-TYPE\n"
    L"    SYNTAX INTEGER { up(1), down(2) }\n"
    L"    DESCRIPTION\n"
    L"        \"The status -- up or down; see\n"
    L"        fooAlarm OBJECT IDENTIFIER ::= { fooMIB 9 }\n"
    L"        instead\n"
    L"        OBJECT-TYPE definitions.\"\n"
    L"    ::= { fooObjects 1 }\n"
    L"END\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, MibScan,
    ::testing::Values(
        ScanCase{"FooMibWalkThrough",
                 kFooMib,
                 {L"fooMIB enterprises 42", L"fooObjects fooMIB 1", L"fooStatus fooObjects 1"},
                 {}},
        ScanCase{"NamedNumbersTakeSecondToLastWord",
                 L"internet OBJECT IDENTIFIER ::= { iso org(3) dod(6) 1 }\n",
                 {L"internet dod(6) 1"},
                 {}},
        ScanCase{"AllNumbersTakeLastTwo",
                 L"x OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 9 }\n",
                 {L"x 1 9"},
                 {}},
        ScanCase{"OneKnownWordIsAnAlias",
                 L"x OBJECT IDENTIFIER ::= { enterprises }\n",
                 {},
                 {L"x=1.3.6.1.4.1"}},
        ScanCase{"OneWordDefinedLaterRecordsNothing",
                 L"x OBJECT IDENTIFIER ::= { later }\n"
                 L"later OBJECT IDENTIFIER ::= { enterprises 3 }\n",
                 {L"later enterprises 3"},
                 {}},
        ScanCase{"NegativeLastWordFallsBackToTheLeadingName",
                 L"x OBJECT IDENTIFIER ::= { iso(1) org(3) dod(6) -1 }\n"
                 L"y OBJECT IDENTIFIER ::= { mib-2 -7 }\n",
                 {},
                 {L"x=1.3.6", L"y=1.3.6.1.2.1"}},
        ScanCase{"NonNumericLastWordIsArcZero",
                 L"x OBJECT IDENTIFIER ::= { enterprises y }\n",
                 {L"x enterprises 0"},
                 {}},
        ScanCase{"ArcPastInt32IsClamped",
                 L"x OBJECT IDENTIFIER ::= { enterprises 4294967296 }\n",
                 {L"x enterprises 2147483647"},
                 {}},
        ScanCase{"BracesSpanLinesWithComments",
                 L"x OBJECT IDENTIFIER ::= {\n  enterprises -- vendor\n\n  77\n}\n",
                 {L"x enterprises 77"},
                 {}},
        ScanCase{"AssignmentAndBraceOnDifferentLines",
                 L"x OBJECT IDENTIFIER ::=\n  { enterprises 1 }\n",
                 {},
                 {}},
        ScanCase{"CommentBeforeAssignment", L"x OBJECT IDENTIFIER -- old -- ::= { y 1 }\n", {}, {}},
        ScanCase{
            "LowerCaseKeywordAndKeywordInComment",
            L"x object-type\n  ::= { enterprises 1 }\ny -- OBJECT-TYPE\n  ::= { enterprises 2 }\n",
            {},
            {}},
        ScanCase{"ByteOrderMarkHidesFirstName",
                 L"\uFEFFx OBJECT IDENTIFIER ::= { enterprises 1 }\n",
                 {},
                 {}},
        ScanCase{"QuoteOrDotInName",
                 L"\"q\" OBJECT IDENTIFIER ::= { enterprises 1 }\n"
                 L"a.b OBJECT IDENTIFIER ::= { enterprises 2 }\n",
                 {L"a enterprises 2"},
                 {}},
        // Quoted text, on one line or many, names nothing and starts nothing; the line that
        // opens a string goes on after its closing quote.
        ScanCase{"StringSpanningLinesHidesAssignments",
                 L"fooStatus OBJECT-TYPE\n  DESCRIPTION \"The status.\n"
                 L"    bogus OBJECT IDENTIFIER ::= { enterprises 9 }\n"
                 L"    ::= { stray 3 } }\"\n  ::= { fooObjects 1 }\n"
                 L"fooMode OBJECT-TYPE\n  DESCRIPTION \"A \"\"quoted\"\" ::= { stray 4 }\n"
                 L"    word\" ::= { fooObjects 2 }\n",
                 {L"fooMode fooObjects 2", L"fooStatus fooObjects 1"},
                 {}},
        ScanCase{"KeywordAndLoneWordInDescription",
                 L"ifSpecific OBJECT-TYPE\n  DESCRIPTION\n"
                 L"    \"A reference to MIB definitions. It would\n"
                 L"    typically be the OBJECT IDENTIFIER name of the node\n"
                 L"    the\n"
                 L"    OBJECT-TYPE of the table.\"\n"
                 L"  ::= { ifEntry 22 }\n",
                 {L"ifSpecific ifEntry 22"},
                 {}},
        ScanCase{"CommentMarkInsideQuotes",
                 L"x OBJECT-TYPE\n  UNITS \"-- or --\"\n"
                 L"  DESCRIPTION \"a -- b\" ::= { enterprises 3 }\n"
                 L"y OBJECT-TYPE\n  DESCRIPTION \"c -- d\n  e\" ::= { enterprises 4 } -- old\n",
                 {L"x enterprises 3", L"y enterprises 4"},
                 {}},
        ScanCase{"QuoteInsideComment",
                 L"-- the \"quoted\nx OBJECT IDENTIFIER ::= { enterprises 4 } -- \"\n"
                 L"y OBJECT IDENTIFIER ::= { enterprises 5 }\n",
                 {L"x enterprises 4", L"y enterprises 5"},
                 {}},
        ScanCase{"UnclosedQuoteRunsToTheEnd",
                 L"x OBJECT IDENTIFIER ::= { enterprises 1 }\n"
                 L"y OBJECT-TYPE\n  DESCRIPTION \"never closed\n  ::= { enterprises 2 }\n"
                 L"z OBJECT IDENTIFIER ::= { enterprises 3 }\n",
                 {L"x enterprises 1"},
                 {}},
        ScanCase{"CrLfAndNoFinalLineEnd",
                 L"x OBJECT-TYPE\r\n  SYNTAX Integer32\r\n  ::= { enterprises 5 }",
                 {L"x enterprises 5"},
                 {}},
        ScanCase{"UnclosedBraceCollectsToEnd",
                 L"x OBJECT IDENTIFIER ::= { enterprises 5\ny OBJECT-TYPE\nz\n",
                 {},
                 {}},
        ScanCase{"BraceBeforeAssignment", L"x OBJECT IDENTIFIER } ::= { enterprises 5 }\n", {}, {}},
        ScanCase{"LaterDefinitionOfTheSameNameWins",
                 L"x OBJECT IDENTIFIER ::= { enterprises 1 }\n"
                 L"x OBJECT IDENTIFIER ::= { enterprises 2 }\n",
                 {L"x enterprises 2"},
                 {}},
        // Every definition macro that assigns an OID names its own definition.
        ScanCase{"EveryDefinitionMacroNamesItsDefinition",
                 L"fooStatus OBJECT-TYPE\n  ::= { fooObjects 1 }\n"
                 L"fooAlarm NOTIFICATION-TYPE\n  OBJECTS { fooStatus }\n  ::= { fooTraps 1 }\n"
                 L"fooId OBJECT-IDENTITY\n  ::= { fooIds 1 }\n"
                 L"fooGroup OBJECT-GROUP\n  OBJECTS { fooStatus }\n  ::= { fooGroups 1 }\n"
                 L"fooNotes NOTIFICATION-GROUP\n  NOTIFICATIONS { fooAlarm }\n"
                 L"  ::= { fooGroups 2 }\n"
                 L"fooCompliance MODULE-COMPLIANCE\n  MODULE\n  MANDATORY-GROUPS { fooGroup }\n"
                 L"  ::= { fooCompliances 1 }\n"
                 L"fooAgent AGENT-CAPABILITIES\n  SUPPORTS FOO-MIB\n  INCLUDES { fooGroup }\n"
                 L"  ::= { fooCaps 1 }\n",
                 {L"fooAgent fooCaps 1", L"fooAlarm fooTraps 1", L"fooCompliance fooCompliances 1",
                  L"fooGroup fooGroups 1", L"fooId fooIds 1", L"fooNotes fooGroups 2",
                  L"fooStatus fooObjects 1"},
                 {}},
        // A row type after its entry object leaves the entry alone, on one line or several,
        // even when a member's type is OBJECT IDENTIFIER.
        ScanCase{"TypeAssignmentsDefineNoOid",
                 L"fooEntry OBJECT-TYPE\n  INDEX { a }\n  ::= { fooTable 1 }\n"
                 L"FooEntry ::= SEQUENCE { a Integer32, b DisplayString }\n"
                 L"barEntry OBJECT-TYPE\n  ::= { barTable 1 }\n"
                 L"BarEntry ::=\n  SEQUENCE {\n    barId OBJECT IDENTIFIER,\n"
                 L"    barName ::= { bogus 9 }\n  }\n"
                 L"BazEntry ::= SEQUENCE\n  {\n    bazId OBJECT IDENTIFIER ::= { bogus 8 }\n  }\n"
                 L"Mode ::= INTEGER {\n  on(1),\n  off(2) }\n",
                 {L"barEntry barTable 1", L"fooEntry fooTable 1"},
                 {}},
        ScanCase{"TextualConventionEndsThePreviousDefinition",
                 L"fooStatus OBJECT-TYPE\n  ::= { fooObjects 1 }\n"
                 L"FooMode ::= TEXTUAL-CONVENTION\n  STATUS current\n"
                 L"  SYNTAX INTEGER { on(1), off(2) }\n"
                 L"  ::= { stray 5 }\n"
                 L"fooMode OBJECT-TYPE\n  SYNTAX FooMode\n  ::= { fooObjects 2 }\n",
                 {L"fooMode fooObjects 2", L"fooStatus fooObjects 1"},
                 {}},
        ScanCase{"OnlyValueNamesNameDefinitions",
                 L"IMPORTS OBJECT-TYPE FROM SNMPv2-SMI;\n  ::= { enterprises 1 }\n"
                 L"fooOid OBJECT-TYPE\n  SYNTAX OBJECT IDENTIFIER\n  ::= { fooObjects 3 }\n"
                 L"MACRO-LIKE OBJECT-TYPE\n  ::= { fooObjects 4 }\n",
                 {L"fooOid fooObjects 4"},
                 {}},
        // Vendors write one-line definitions with upper-case names: such a line names its own
        // definition, so its value is not given to the definition before it.
        ScanCase{"UpperCaseOneLineDefinitionBetweenLowerCaseOnes",
                 L"acmeMIB MODULE-IDENTITY\n  ::= { enterprises 4242 }\n"
                 L"acmeObjects OBJECT IDENTIFIER ::= { acmeMIB 1 }\n"
                 L"AcmeTraps OBJECT IDENTIFIER ::= { acmeMIB 2 }\n"
                 L"acmeStatus OBJECT-TYPE\n  SYNTAX INTEGER\n  ::= { acmeObjects 1 }\n"
                 L"AcmeAlarm NOTIFICATION-TYPE ::= { AcmeTraps 1 }\n",
                 {L"AcmeAlarm AcmeTraps 1", L"AcmeTraps acmeMIB 2", L"acmeMIB enterprises 4242",
                  L"acmeObjects acmeMIB 1", L"acmeStatus acmeObjects 1"},
                 {}},
        // Clause and list words never name, even on a line with a keyword and "::=".
        ScanCase{"ClauseWordsNeverNameOneLineDefinitions",
                 L"fooOid OBJECT-TYPE\n  SYNTAX OBJECT IDENTIFIER ::= { fooObjects 3 }\n"
                 L"fooMode OBJECT-TYPE\n  WRITE-SYNTAX OBJECT IDENTIFIER ::= { fooObjects 4 }\n"
                 L"fooList OBJECT IDENTIFIER ::= { fooObjects 5 }\n"
                 L"IMPORTS OBJECT-TYPE FROM SNMPv2-SMI ::= { stray 6 }\n"
                 L"OBJECT-TYPE, MODULE-IDENTITY FROM SNMPv2-SMI ::= { stray 7 }\n",
                 {L"fooList stray 7", L"fooMode fooObjects 4", L"fooOid fooObjects 3"},
                 {}},
        // Without a name of its own, a definition's first line takes a lone name above it
        // rather than the previous definition's.
        ScanCase{"NameOnTheLineAbove",
                 L"fooMIB MODULE-IDENTITY\n  ::= { enterprises 1 }\n"
                 L"fooAdmin\n  OBJECT IDENTIFIER ::= { fooMIB 1 }\n"
                 L"fooEntry -- a row\n\n  OBJECT-TYPE\n  ::= { fooTable 1 }\n",
                 {L"fooAdmin fooMIB 1", L"fooEntry fooTable 1", L"fooMIB enterprises 1"},
                 {}},
        ScanCase{"ModuleHeaderAndMacroTextRecordNothing",
                 L"SNMPv2-SMI DEFINITIONS ::= BEGIN\n"
                 L"OBJECT-TYPE MACRO ::=\nBEGIN\n  TYPE NOTATION ::= \"SYNTAX\" Syntax\n"
                 L"  IndexPart ::= \"INDEX\" \"{\" IndexTypes \"}\"\n"
                 L"  VALUE NOTATION ::= value (VALUE ObjectName)\nEND\n",
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// A braced value is a reference (its last two words a parent and an arc) when it can be one;
// otherwise its words give the OID: "name(n)" gives n, digits their number, a leading name that
// resolves its arcs.
struct BraceCase {
  const char* name;
  std::wstring value;    // of "v OBJECT IDENTIFIER ::= <value>"
  std::wstring pending;  // "parent arc" of v's pending definition, "" for none
  std::wstring oid;      // v's OID once loaded, "" for none
};

class BraceRules : public ::testing::TestWithParam<BraceCase> {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
};

TEST_P(BraceRules, ReferenceOrOid) {
  const MibTables tables =
      test::LoadMibText(platform::ToUtf8(L"v OBJECT IDENTIFIER ::= " + GetParam().value + L"\n"));
  const auto found = tables.names.find(L"v");
  const MibNameEntry v = found == tables.names.end() ? MibNameEntry{} : found->second;
  EXPECT_EQ(v.pending ? v.parent + L" " + std::to_wstring(v.arc) : L"", GetParam().pending);
  EXPECT_EQ(v.oid, GetParam().oid);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BraceRules,
    ::testing::Values(
        BraceCase{"ParentAndArc", L"{ mib-2 31 }", L"mib-2 31", L"1.3.6.1.2.1.31"},
        BraceCase{"NamedNumbers", L"{ iso(1) org(3) dod(6) 1 }", L"dod(6) 1", L""},
        BraceCase{"NamedNumbersNoReference", L"{ iso(1) org(3) dod(6) 1 -1 }", L"", L"1.3.6.1"},
        BraceCase{"NoBraces", L"mib-2 31", L"", L""},
        BraceCase{"ClosingFirst", L"} mib-2 31 {", L"", L""},
        BraceCase{"OneWord", L"{ internet }", L"", L"1.3.6.1"},
        BraceCase{"UnknownWord", L"{ nowhere }", L"", L""}, BraceCase{"Empty", L"{ }", L"", L""},
        BraceCase{"NegativeArc", L"{ 1 3 -6 }", L"", L"1.3"},
        BraceCase{"EmptyParentheses", L"{ a() 5 }", L"a() 5", L""},
        BraceCase{"NonNumberInParentheses", L"{ x(y) z(2) -1 }", L"", L"0.2"},
        BraceCase{"NameAfterFirstArcIgnored", L"{ 1 enterprises -1 }", L"", L""},
        BraceCase{"TabsAndCommas", L"{\tenterprises,\t9 }", L"enterprises, 9", L""},
        // The same white space as the number reader's: no-break, ideographic and em spaces.
        BraceCase{"UnicodeSpaces", L"{\u00a0enterprises\u30009\u2003}", L"enterprises 9",
                  L"1.3.6.1.4.1.9"}),
    [](const ::testing::TestParamInfo<BraceCase>& info) { return std::string(info.param.name); });

class MibFileRead : public ::testing::Test {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
  static std::vector<std::wstring> ParseBytes(const std::string& bytes) {
    return PendingSummary(test::LoadMibText(bytes));
  }
};

// The text the scanner is given for a file's bytes.
TEST_F(MibFileRead, DecodesUtf8AndKeepsByteOrderMark) {
  EXPECT_EQ(platform::DecodeUtf8OrAnsi("\xEF\xBB\xBFx \xC3\xA9\n"), L"\uFEFFx \u00E9\n");
  EXPECT_EQ(platform::DecodeUtf8OrAnsi(""), L"");
}

TEST_F(MibFileRead, InvalidUtf8FallsBackToAnsiForTheWholeFile) {
  EXPECT_EQ(platform::DecodeUtf8OrAnsi("\xC3\xA9 caf\xE9"), L"\u00C3\u00A9 caf\u00E9");
  const std::string latin1 =
      "x OBJECT-TYPE\n  DESCRIPTION \"Gr\xFC\xDF"
      "e\"\n  ::= { enterprises 4 }\n";
  EXPECT_EQ(ParseBytes(latin1), std::vector<std::wstring>{L"x enterprises 4"});
}

TEST_F(MibFileRead, Utf16FileYieldsNothing) {
  const std::string ascii = "x OBJECT IDENTIFIER ::= { enterprises 1 }\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : ascii) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  EXPECT_TRUE(ParseBytes(utf16).empty());
}

// Shapes that would make a careless scanner crash or take quadratic time; each finishes and
// keeps the definitions that are still well formed.
TEST_F(MibFileRead, HostileShapesFinish) {
  const std::string definition = "ok OBJECT IDENTIFIER ::= { enterprises 1 }\n";
  EXPECT_EQ(ParseBytes(definition + std::string(4 << 20, 'x')),
            std::vector<std::wstring>{L"ok enterprises 1"});
  std::string unclosed = definition + "x OBJECT IDENTIFIER ::= {\n";
  for (int i = 0; i < 200000; ++i) unclosed += "enterprises 2\n";
  EXPECT_EQ(ParseBytes(unclosed), std::vector<std::wstring>{L"ok enterprises 1"});
  std::string binary;
  for (int i = 0; i < (1 << 20); ++i) binary.push_back(static_cast<char>((i * 2654435761u) >> 24));
  ParseBytes(binary + "\n" + definition);
  EXPECT_EQ(ParseBytes(std::string(1 << 20, '-')), std::vector<std::wstring>{});
  std::string typeBlocks;
  for (int i = 0; i < 100000; ++i) typeBlocks += "T ::=\n";
  EXPECT_TRUE(ParseBytes(typeBlocks + "T ::= SEQUENCE {\n" + std::string(1 << 20, 'a')).empty());
  // A type whose next line opens a string that never closes: the look at that line and the
  // scan itself each cross the rest of the file once.
  std::string unclosedString = definition + "T ::=\n\"";
  for (int i = 0; i < 200000; ++i) unclosedString += "x OBJECT IDENTIFIER ::= { enterprises 2 }\n";
  EXPECT_EQ(ParseBytes(unclosedString), std::vector<std::wstring>{L"ok enterprises 1"});
  // Many strings on one line, with and without a single "-" after each.
  std::string quotes;
  for (int i = 0; i < 200000; ++i) quotes += "\"a\" \"\" x\n";
  quotes += std::string(1 << 20, '"') + "\n";
  for (int i = 0; i < (1 << 19); ++i) quotes += "\"-";
  EXPECT_EQ(ParseBytes(quotes + "\n" + definition), std::vector<std::wstring>{L"ok enterprises 1"});
}

}  // namespace
}  // namespace vx
