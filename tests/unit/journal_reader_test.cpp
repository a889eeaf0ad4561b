#include "journal/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/file_encoding.h"
#include "journal/journal_entry.h"
#include "snmp/trap_decoder.h"
#include "test_support.h"

namespace vx {
namespace {

using namespace std::string_literals;

struct BindingCase {
  const char* name;
  std::wstring line;
  bool read;
  JournalBinding binding;
};

void PrintTo(const BindingCase& bindingCase, std::ostream* out) { *out << bindingCase.name; }

class BindingLine : public ::testing::TestWithParam<BindingCase> {};

TEST_P(BindingLine, SplitsIntoItsFields) {
  JournalBinding binding;
  ASSERT_EQ(ReadBindingLine(GetParam().line, binding), GetParam().read);
  if (!GetParam().read) return;
  const JournalBinding& expected = GetParam().binding;
  EXPECT_EQ(binding.index, expected.index);
  EXPECT_EQ(binding.oid, expected.oid);
  EXPECT_EQ(binding.name, expected.name);
  EXPECT_EQ(binding.type, expected.type);
  EXPECT_EQ(binding.value, expected.value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BindingLine,
    ::testing::Values(
        BindingCase{"Plain",
                    L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 360",
                    true,
                    {L"1", L"1.3.6.1.2.1.1.3.0", L"", L"TimeTicks", L"360"}},
        BindingCase{"Named",
                    L"---> [12] 1.3.6.1.4.1.99999.1.1 (exampleCounter)  Counter32 = 42",
                    true,
                    {L"12", L"1.3.6.1.4.1.99999.1.1", L"exampleCounter", L"Counter32", L"42"}},
        BindingCase{"TypeWithSpace",
                    L"---> [2] 1.3  OCTET STRING = 0x",
                    true,
                    {L"2", L"1.3", L"", L"OCTET STRING", L"0x"}},
        // A printable string is journaled as it came: marks of the line itself inside it.
        BindingCase{"ValueWithMarks",
                    L"---> [3] 1.3  OCTET STRING = \"a = b  (c) ---> [4] \"\"",
                    true,
                    {L"3", L"1.3", L"", L"OCTET STRING", L"\"a = b  (c) ---> [4] \"\""}},
        BindingCase{"NoValue",
                    L"---> [4] 1.3.6.1.2.1.1.5.0  (no value) = ",
                    true,
                    {L"4", L"1.3.6.1.2.1.1.5.0", L"", L"(no value)", L""}},
        BindingCase{
            "EmptyOid", L"---> [1]   TAG 0x80 = 0x", true, {L"1", L"", L"", L"TAG 0x80", L"0x"}},
        BindingCase{"NotABinding", L"DECODED VARBINDS: (not decoded)", false, {}},
        BindingCase{"LeadingZero", L"---> [01] 1.3  NULL = NULL", false, {}},
        BindingCase{"NoIndex", L"---> [] 1.3  NULL = NULL", false, {}},
        BindingCase{"OneSpaceBeforeType", L"---> [1] 1.3 NULL = NULL", false, {}},
        BindingCase{"NameNotClosed", L"---> [1] 1.3 (sysUpTime  NULL = NULL", false, {}},
        BindingCase{"NoEqualsMark", L"---> [1] 1.3  NULL", false, {}},
        BindingCase{"EmptyType", L"---> [1] 1.3   = 5", false, {}}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

constexpr JournalFault kTorn = JournalFault::torn;
constexpr JournalFault kNotAnEntry = JournalFault::notAnEntry;
constexpr JournalFault kTooLong = JournalFault::tooLong;

// What a journal holds, read back: whole entries as (line, sender, bindings), faults as
// (line, fault).
struct Reading {
  std::vector<std::pair<size_t, std::wstring>> entries;
  std::vector<std::pair<size_t, JournalFault>> faults;
};

// Read whole, or fed to a reader in pieces of the given size.
Reading Read(const std::string& bytes, size_t piece = 0) {
  Reading reading;
  const StoredEntryVisit entry = [&](const StoredEntry& stored) {
    std::wstring summary = stored.sender + L":";
    if (!stored.decoded) summary += L" not decoded";
    for (const JournalBinding& binding : stored.bindings) summary += L" " + binding.value;
    reading.entries.emplace_back(stored.line, summary);
  };
  const JournalFaultVisit fault = [&](size_t line, JournalFault kind) {
    reading.faults.emplace_back(line, kind);
  };
  if (piece == 0) {
    ReadJournal(bytes, entry, fault);
    return reading;
  }
  JournalReader reader(entry, fault);
  for (size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  reader.End();
  return reading;
}

const std::string kFirst =
    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n"
    "---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 360\r\r\n"
    "---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.4.1.99999.0.1\r\r\n"
    "\r\r\n";
const std::string kSecond =
    "2026-03-05 07:08:10.000       FROM: 192.0.2.11\r\r\n"
    "DECODED VARBINDS: (not decoded)\r\r\n"
    "\r\r\n";

struct JournalCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<size_t, std::wstring>> entries;
  std::vector<std::pair<size_t, JournalFault>> faults;
};

void PrintTo(const JournalCase& journalCase, std::ostream* out) { *out << journalCase.name; }

class JournalBytes : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalBytes, GivesTheWholeEntriesAndTellsTheRest) {
  // Whole, and in pieces that split lines and line ends anywhere.
  for (const size_t piece : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE(piece);
    const Reading reading = Read(GetParam().bytes, piece);
    EXPECT_EQ(reading.entries, GetParam().entries);
    EXPECT_EQ(reading.faults, GetParam().faults);
  }
}

const std::pair<size_t, std::wstring> kFirstRead{1, L"192.0.2.10: 360 1.3.6.1.4.1.99999.0.1"};

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalBytes,
    ::testing::Values(
        JournalCase{"Empty", "", {}, {}},
        JournalCase{
            "TwoEntries", kFirst + kSecond, {kFirstRead, {5, L"192.0.2.11: not decoded"}}, {}},
        // Written by hand with plain CR LF or LF: the same entries.
        JournalCase{"PlainLineEnds",
                    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\n"
                    "---> [1] 1.3  INTEGER = 7\n\r\n",
                    {{1, L"192.0.2.10: 7"}},
                    {}},
        JournalCase{"LatinOneByte",
                    "2026-03-05 07:08:09.045       FROM: caf\xe9\r\r\n"
                    "---> [1] 1.3  INTEGER = 7\r\r\n\r\r\n",
                    {{1, L"caf\u00e9: 7"}},
                    {}},
        JournalCase{"TornInsideALine", kFirst + kSecond.substr(0, 60), {kFirstRead}, {{5, kTorn}}},
        JournalCase{"TornBeforeTheEmptyLine",
                    kFirst + kSecond.substr(0, kSecond.size() - 3),
                    {kFirstRead},
                    {{5, kTorn}}},
        JournalCase{"TornHeader", kFirst + kSecond.substr(0, 10), {kFirstRead}, {{5, kTorn}}},
        JournalCase{"ForeignLinesBetween",
                    kFirst + "hello\r\r\nworld\r\r\n\r\r\n" + kSecond,
                    {kFirstRead, {8, L"192.0.2.11: not decoded"}},
                    {{5, kNotAnEntry}}},
        JournalCase{"BindingAfterNotDecoded",
                    kSecond.substr(0, kSecond.size() - 3) +
                        "---> [1] 1.3  INTEGER = 7\r\r\n\r\r\n" + kFirst,
                    {{5, kFirstRead.second}},
                    {{1, kNotAnEntry}}},
        JournalCase{"HeaderAlone",
                    "2026-03-05 07:08:09.045       FROM: 1.2.3.4\r\r\n\r\r\n" + kFirst,
                    {{3, kFirstRead.second}},
                    {{1, kNotAnEntry}}},
        // Odd journals: line ends that are not the journal's, a foreign first line, a byte
        // that a text read would take for the end of the file.
        JournalCase{"CrOnlyLineEnds",
                    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r"
                    "---> [1] 1.3  INTEGER = 7\r\r\r\r",
                    {},
                    {{1, kNotAnEntry}}},
        JournalCase{"CrOnlyLineEndsAndAFinalLf",
                    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r"
                    "---> [1] 1.3  INTEGER = 7\r\r\r\r\n",
                    {},
                    {{1, kNotAnEntry}}},
        JournalCase{"ThreeCrsBeforeLf",
                    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\r\n"
                    "---> [1] 1.3  INTEGER = 7\r\r\r\n\r\r\r\n" +
                        kFirst,
                    {},
                    {{1, kNotAnEntry}}},
        JournalCase{"FirstLineNoHeaderNoEmptyLine",
                    "just some text\nof a few lines\n",
                    {},
                    {{1, kNotAnEntry}}},
        JournalCase{"LastLineNoHeaderNoLineEnd", kFirst + "END", {kFirstRead}, {{5, kNotAnEntry}}},
        JournalCase{"FirstLineNoHeader", "just some text\r\r\n" + kFirst, {}, {{1, kNotAnEntry}}},
        JournalCase{"SubstituteByteInAValue",
                    "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n"
                    "---> [1] 1.3  OCTET STRING = a\x1A"
                    "b\r\r\n\r\r\n",
                    {{1,
                      L"192.0.2.10: a\x1A"
                      L"b"}},
                    {}},
        JournalCase{"BadTimestamp",
                    "2026-03-05 07:08:09,045       FROM: 1.2.3.4\r\r\n"
                    "---> [1] 1.3  INTEGER = 7\r\r\n\r\r\n",
                    {},
                    {{1, kNotAnEntry}}}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

// A line or an entry past the bound is told at the line that went past it and left out, and
// the reading goes on with the next entry; what was held of it is let go.
TEST(JournalBound, ALineOrAnEntryTooLongIsToldAndLeftOut) {
  const std::string header = "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n";
  const std::string longValue(kMaxStoredEntryBytes + 1, 'x');
  std::string manyLines;
  const std::string binding = "---> [1] 1.3  OCTET STRING = " + std::string(1 << 20, 'y');
  for (size_t size = 0; size <= kMaxStoredEntryBytes; size += binding.size() + 3) {
    manyLines += binding + "\r\r\n";
  }
  const auto linesOf = [](const std::string& bytes) {
    return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  };
  const std::string longLine = header + "---> [1] 1.3  OCTET STRING = " + longValue + "\r\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<size_t, std::wstring>> entries;
    std::vector<std::pair<size_t, JournalFault>> faults;
  };
  const std::vector<Case> cases = {
      {"LongLine", longLine + "\r\r\n" + kFirst, {{4, kFirstRead.second}}, {{2, kTooLong}}},
      {"LongFirstLine",
       longValue + "\r\r\n\r\r\n" + kFirst,
       {{3, kFirstRead.second}},
       {{1, kTooLong}}},
      {"LongEntry",
       header + manyLines + "\r\r\n" + kFirst,
       {{linesOf(manyLines) + 3, kFirstRead.second}},
       {{linesOf(manyLines) + 1, kTooLong}}},
      {"LongLastLine", kFirst + header + longValue, {kFirstRead}, {{6, kTooLong}}},
      {"LongTornEntry", kFirst + longLine, {kFirstRead}, {{6, kTooLong}}}};
  for (const Case& bound : cases) {
    SCOPED_TRACE(bound.name);
    const Reading reading = Read(bound.bytes, 1 << 16);
    EXPECT_EQ(reading.entries, bound.entries);
    EXPECT_EQ(reading.faults, bound.faults);
  }
}

// Every value type of the real captured traps, stored as the receiver stores its entry, reads
// back field for field.
TEST(JournalRoundTrip, EveryBindingOfTheRealTrapsReadsBack) {
  for (const auto& [label, datagram] : test::LoadRealDatagrams()) {
    SCOPED_TRACE(label);
    VarbindList list;
    const bool decoded = DecodeTrap(datagram.data(), datagram.size(), list);
    std::string entry;
    AppendStoredEntry(L"2026-03-05 07:08:09.045", L"127.0.0.1", list, decoded, entry);
    const std::span<const VarbindRecord> records = std::span(list.records).first(list.count);
    std::vector<StoredEntry> read;
    ReadJournal(
        entry, [&](const StoredEntry& stored) { read.push_back(stored); },
        [](size_t line, JournalFault) { ADD_FAILURE() << "fault at line " << line; });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].decoded, decoded);
    EXPECT_EQ(read[0].sender, L"127.0.0.1");
    ASSERT_EQ(read[0].bindings.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      const JournalBinding& binding = read[0].bindings[i];
      EXPECT_EQ(binding.index, std::to_wstring(i + 1));
      EXPECT_EQ(binding.oid, records[i].oid);
      EXPECT_EQ(binding.name, records[i].name);
      EXPECT_EQ(binding.type, records[i].type);
      EXPECT_EQ(binding.value, records[i].value);
    }
  }
}

}  // namespace
}  // namespace vx
