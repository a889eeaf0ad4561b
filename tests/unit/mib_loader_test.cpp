#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "platform/text_codec.h"
#include "platform_test_support.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct ExtensionCase {
  const char* name;
  std::wstring path;
  bool isMib;
};

class MibExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(MibExtension, FollowsTheLastDotOfTheLastComponent) {
  EXPECT_EQ(IsMibFile(GetParam().path), GetParam().isMib);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MibExtension,
    ::testing::Values(ExtensionCase{"Mib", L"/d/IF-MIB.mib", true},
                      ExtensionCase{"UpperCase", L"C:\\m\\IF-MIB.MIB", true},
                      ExtensionCase{"MixedCaseMy", L"/d/a.My", true},
                      ExtensionCase{"Txt", L"/d/readme.txt", true},
                      ExtensionCase{"BackupSuffix", L"/d/foo.mib.bak", false},
                      ExtensionCase{"NoExtension", L"/d/IF-MIB", false},
                      ExtensionCase{"DotInFolderOnly", L"/d.mib/IF-MIB", false},
                      ExtensionCase{"DotInBackslashFolderOnly", L"C:\\d.mib\\IF-MIB", false},
                      ExtensionCase{"SpaceAfterDot", L"/d/x.mib old", false},
                      ExtensionCase{"SpaceBeforeDot", L"/d/my file.mib", true},
                      ExtensionCase{"DotOnly", L"/d/.mib", true},
                      ExtensionCase{"LongerExtension", L"/d/x.mibs", false},
                      ExtensionCase{"Empty", L"", false}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) {
      return std::string(info.param.name);
    });

// The MIB folder of a fresh data folder, with helpers to fill it and read the log.
class MibFolderTest : public test::DataFolderTest {
 protected:
  void TearDown() override {
    test::EmptyMibTables();
    DataFolderTest::TearDown();
  }
  fs::path MibDir() const { return Path(AppPaths.mibDir); }
  void Write(const fs::path& relative, const std::string& text) const {
    test::WriteBytes(MibDir() / relative, text);
  }
  std::string LastLogLine() const {
    std::istringstream log(test::ReadBytes(Path(AppPaths.logPath)));
    std::string line, last;
    while (std::getline(log, line)) last = line;
    return last;
  }
  // The last event-log line after its 23-character timestamp, without its line end.
  void ExpectLogged(int count) const {
    std::string line = LastLogLine();
    while (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_GE(line.size(), 23u);
    EXPECT_EQ(line.substr(23), "  MIBs loaded. OID mappings: " + std::to_string(count));
  }
  static std::string Oid(const std::wstring& name) {
    const MibTables tables = SnapshotMibTables();
    const auto found = tables.names.find(name);
    return found == tables.names.end() ? "" : platform::ToUtf8(found->second.oid);
  }
  // Copies the files of a folder, in name order, each name behind the next of the prefixes;
  // files named in skip stay out.
  void CopyFolder(const fs::path& from, const std::vector<std::string>& prefixes = {},
                  const std::set<std::string>& skip = {}) const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(from)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string name = files[i].filename().string();
      if (skip.count(name) != 0) continue;
      const std::string prefix = i < prefixes.size() ? prefixes[i] : "";
      const fs::path copy = MibDir() / (prefix + name);
      fs::copy_file(files[i], copy);
      // The shared files are read-only; Windows would refuse to delete such a copy.
      fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    }
  }
};

const char kFooMib[] =
    "FOO-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, enterprises FROM SNMPv2-SMI;\n"
    "fooMIB MODULE-IDENTITY\n"
    "    LAST-UPDATED \"202401010000Z\"\n"
    "    DESCRIPTION \"A small module.\"\n"
    "    ::= { enterprises 42 }\n"
    "fooObjects OBJECT IDENTIFIER ::= { fooMIB 1 }\n"
    "fooStatus OBJECT-TYPE\n"
    "    SYNTAX INTEGER { up(1), down(2) }\n"
    "    DESCRIPTION\n"
    "        \"The status -- up or down; see\n"
    "        fooAlarm OBJECT IDENTIFIER ::= { fooMIB 9 }\n"
    "        instead\n"
    "        OBJECT-TYPE definitions.\"\n"
    "    ::= { fooObjects 1 }\n"
    "END\n";

TEST_F(MibFolderTest, FooMibResolvesToThreeNames) {
  Write("FOO-MIB.mib", kFooMib);
  LoadMibFolder();
  const std::map<std::wstring, std::wstring> expected = {{L"1.3.6.1.4.1.42", L"fooMIB"},
                                                         {L"1.3.6.1.4.1.42.1", L"fooObjects"},
                                                         {L"1.3.6.1.4.1.42.1.1", L"fooStatus"}};
  EXPECT_EQ(SnapshotMibTables().oidNames, expected);
  ExpectLogged(3);
}

TEST_F(MibFolderTest, EmptyMissingOrNonFolderLoadsNothing) {
  LoadMibFolder();
  ExpectLogged(0);
  EXPECT_TRUE(ListMibFiles().empty());

  fs::remove_all(MibDir());
  LoadMibFolder();
  ExpectLogged(0);
  EXPECT_TRUE(ListMibFiles().empty());

  test::WriteBytes(MibDir(), kFooMib);  // a file where the folder should be
  LoadMibFolder();
  ExpectLogged(0);
  EXPECT_TRUE(ListMibFiles().empty());
}

TEST_F(MibFolderTest, OnlyMibFilesDirectlyInTheFolderCount) {
  auto define = [](const char* name, int arc) {
    return std::string(name) + " OBJECT IDENTIFIER ::= { enterprises " + std::to_string(arc) +
           " }\n";
  };
  Write("IF-MIB.MIB", define("upper", 1));
  Write("readme.txt", define("readme", 2));
  Write("a.My", define("my", 3));
  Write("empty.txt", "");
  Write("foo.mib.bak", define("backup", 4));
  Write("NOEXT", define("noext", 5));
  fs::create_directory(MibDir() / "x.mib");
  Write("x.mib/inner.mib", define("inner", 6));
  LoadMibFolder();
  EXPECT_EQ(Oid(L"upper"), "1.3.6.1.4.1.1");
  EXPECT_EQ(Oid(L"readme"), "1.3.6.1.4.1.2");
  EXPECT_EQ(Oid(L"my"), "1.3.6.1.4.1.3");
  EXPECT_EQ(OidMappingCount(), 3);
  ExpectLogged(3);
  EXPECT_EQ(ListMibFiles(),
            (std::vector<std::wstring>{L"IF-MIB.MIB", L"a.My", L"empty.txt", L"readme.txt"}));
}

TEST_F(MibFolderTest, ListIsSortedByUtf16CodeUnits) {
  for (const wchar_t* name :
       {L"b.mib", L"A.mib", L"a.my", L"\uFF21.mib", L"\U0001F600.mib", L"\u00E9.mib"}) {
    test::WriteBytes(MibDir() / platform::FsPath(name), "");
  }
  // U+1F600 is the pair D83D DE00, so it sorts before U+FF21 in UTF-16.
  EXPECT_EQ(ListMibFiles(), (std::vector<std::wstring>{L"A.mib", L"a.my", L"b.mib", L"\u00E9.mib",
                                                       L"\U0001F600.mib", L"\uFF21.mib"}));
}

TEST_F(MibFolderTest, ParentsResolveAcrossFilesInEitherOrder) {
  const std::string entry = "fooEntry OBJECT-TYPE\n  ::= { fooTable 1 }\n";
  const std::string table = "fooTable OBJECT-TYPE\n  ::= { enterprises 9 }\n";
  Write("A.mib", entry);
  Write("B.mib", table);
  LoadMibFolder();
  EXPECT_EQ(Oid(L"fooEntry"), "1.3.6.1.4.1.9.1");
  fs::remove(MibDir() / "A.mib");
  fs::remove(MibDir() / "B.mib");
  Write("A.mib", table);
  Write("B.mib", entry);
  LoadMibFolder();
  EXPECT_EQ(Oid(L"fooEntry"), "1.3.6.1.4.1.9.1");
  ExpectLogged(2);
}

TEST_F(MibFolderTest, NameRecordedWhileParsingKeepsItsOid) {
  Write("A.mib", "late OBJECT IDENTIFIER ::= { internet 4 }\n");
  Write("B.mib",
        "early OBJECT IDENTIFIER ::= { iso(1) org(3) dod(6) internet(1) private(4) -1 }\n");
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4"), L"early");
  EXPECT_EQ(Oid(L"late"), "1.3.6.1.4");
}

// Names that reach one OID in the resolution pass: the one whose definition was stored first
// keeps it, whatever the hash map's order, and a name defined again keeps its first place.
TEST_F(MibFolderTest, ResolutionTakesDefinitionsInTheOrderFirstStored) {
  std::string text;
  for (int i = 0; i < 64; ++i) {
    text += "alias" + std::to_string(i) + " OBJECT IDENTIFIER ::= { fooRoot 1 }\n";
  }
  text += "alias0 OBJECT IDENTIFIER ::= { fooRoot 1 }\n";
  text += "fooRoot OBJECT IDENTIFIER ::= { enterprises 77 }\n";
  Write("A.mib", text);
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1.77.1"), L"alias0");
  EXPECT_EQ(Oid(L"alias63"), "1.3.6.1.4.1.77.1");
  ExpectLogged(2);
}

TEST_F(MibFolderTest, ReloadReplacesEverything) {
  Write("FOO-MIB.mib", kFooMib);
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1.42"), L"fooMIB");
  fs::remove(MibDir() / "FOO-MIB.mib");
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1.42"), L"");
  ExpectLogged(0);
}

// Links count by their target. One whose target cannot be reached is passed over like a file
// that vanished, and the load still ends with its resolution pass (the names below resolve only
// there): a dangling link, a link to itself, a target name too long, a path through a file.
TEST_F(MibFolderTest, SymbolicLinksCountByTarget) {
  if (test::kOnWindows) GTEST_SKIP() << "POSIX only";
  Write("real.txt", "linked OBJECT IDENTIFIER ::= { enterprises 7 }\n");
  fs::create_symlink(MibDir() / "real.txt", MibDir() / "link.mib");
  fs::create_symlink(MibDir() / "gone.txt", MibDir() / "dangling.mib");
  fs::create_symlink("loop.mib", MibDir() / "loop.mib");
  fs::create_symlink(std::string(300, 'n'), MibDir() / "long.mib");
  fs::create_symlink(MibDir() / "real.txt" / "x", MibDir() / "through.mib");
  fs::create_directory(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", MibDir() / "folder.mib");
  Write("z.mib", "last OBJECT IDENTIFIER ::= { enterprises 8 }\n");
  LoadMibFolder();
  EXPECT_EQ(Oid(L"linked"), "1.3.6.1.4.1.7");
  EXPECT_EQ(Oid(L"last"), "1.3.6.1.4.1.8");
  ExpectLogged(2);
  EXPECT_EQ(ListMibFiles(), (std::vector<std::wstring>{L"link.mib", L"real.txt", L"z.mib"}));
}

// The walk as the delete command takes it: only an entry that is gone (or of a type the system
// cannot report) is passed over, so a link loop stops it; without the loop every MIB file goes,
// a link as a link (its target stays), and nothing else is touched.
TEST_F(MibFolderTest, StrictWalkRemovesMibFilesAndStopsAtALinkLoop) {
  if (test::kOnWindows) GTEST_SKIP() << "POSIX only";
  const auto passOnlyGone = [](platform::EntryType type) {
    return type == platform::EntryType::kGone || type == platform::EntryType::kUnknownType;
  };
  const auto remove = [](const std::wstring& fullPath, const std::wstring&) {
    return platform::RemoveFile(fullPath);
  };
  Write("a.mib", "x");
  Write("notes.doc", "x");
  Write("target.dat", "x");
  fs::create_symlink(MibDir() / "target.dat", MibDir() / "link.txt");
  fs::create_symlink(MibDir() / "gone.txt", MibDir() / "dangling.mib");
  fs::create_directory(MibDir() / "sub.mib");
  fs::create_symlink("loop.doc", MibDir() / "loop.doc");
  EXPECT_FALSE(ForEachMibFile(AppPaths.mibDir, passOnlyGone, remove));
  fs::remove(MibDir() / "loop.doc");
  EXPECT_TRUE(ForEachMibFile(AppPaths.mibDir, passOnlyGone, remove));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(MibDir())) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"dangling.mib", "notes.doc", "sub.mib", "target.dat"}));
  int visited = 0;
  Write("b.mib", "x");
  Write("c.mib", "x");
  EXPECT_FALSE(
      ForEachMibFile(AppPaths.mibDir, passOnlyGone,
                     [&](const std::wstring&, const std::wstring&) { return ++visited < 1; }));
  EXPECT_EQ(visited, 1);
}

// A name that is not UTF-8 opens by the bytes the folder gave; the list shows each stray byte
// in the ANSI code page.
TEST_F(MibFolderTest, FileNamesThatAreNotUtf8) {
  if (test::kOnWindows) GTEST_SKIP() << "POSIX only";
  Write("caf\xE9.mib", "latin OBJECT IDENTIFIER ::= { enterprises 11 }\n");
  Write("jos\xC3\xA9.mib", "utf OBJECT IDENTIFIER ::= { enterprises 12 }\n");
  Write("\x80\xFF.my", "stray OBJECT IDENTIFIER ::= { enterprises 13 }\n");
  LoadMibFolder();
  EXPECT_EQ(Oid(L"latin"), "1.3.6.1.4.1.11");
  EXPECT_EQ(Oid(L"utf"), "1.3.6.1.4.1.12");
  EXPECT_EQ(Oid(L"stray"), "1.3.6.1.4.1.13");
  EXPECT_EQ(ListMibFiles(),
            (std::vector<std::wstring>{L"caf\u00e9.mib", L"jos\u00e9.mib", L"\u20AC\u00FF.my"}));
}

// Files removed while the load runs: the load finishes, logs, and keeps only real names.
TEST_F(MibFolderTest, FilesVanishingDuringTheLoad) {
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    Write("m" + std::to_string(i) + ".mib", "n" + std::to_string(i) +
                                                " OBJECT IDENTIFIER ::= { enterprises " +
                                                std::to_string(i) + " }\n");
  }
  std::atomic<bool> started{false};
  std::thread remover([&] {
    started = true;
    for (int i = kFiles - 1; i >= 0; i -= 2) {
      std::error_code ignored;
      fs::remove(MibDir() / ("m" + std::to_string(i) + ".mib"), ignored);
    }
  });
  while (!started) std::this_thread::yield();
  LoadMibFolder();
  remover.join();
  const int count = OidMappingCount();
  EXPECT_GE(count, kFiles / 2);
  EXPECT_LE(count, kFiles);
  ExpectLogged(count);
  LoadMibFolder();
  EXPECT_EQ(OidMappingCount(), kFiles / 2);
}

// The real MIB modules of the test data, as one folder.
class RealMibFolder : public MibFolderTest {
 protected:
  static std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> names;
    for (const auto& [name, entry] : SnapshotMibTables().names) {
      if (!entry.oid.empty()) names[platform::ToUtf8(name)] = platform::ToUtf8(entry.oid);
    }
    return names;
  }
};

TEST_F(RealMibFolder, WellKnownNamesGetTheirOids) {
  CopyFolder(test::TestDataPath("mibs"));
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.2.2.1.1"), L"ifIndex");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1.3"), L"sysUpTime");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.25.4.2.1.2"), L"hrSWRunName");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.6.3.1.1.4.1"), L"snmpTrapOID");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.6.3.1.1.5.3"), L"linkDown");       // NOTIFICATION-TYPE
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.25.2.1.2"), L"hrStorageRam");  // OBJECT-IDENTITY
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.2.2.1.1.0"), L"");
  EXPECT_EQ(Oid(L"ifEntry"), "1.3.6.1.2.1.2.2.1");  // not redefined by its row type
  EXPECT_EQ(Oid(L"SYNTAX"), "");
  EXPECT_EQ(Oid(L"IMPORTS"), "");
  ExpectLogged(OidMappingCount());
}

// A file far larger than any MIB module (sparse, so it costs no disk) is one file that cannot
// be read: it is refused by its size, unread, and named as such; the others load, a file of
// the largest size read among them.
TEST_F(RealMibFolder, AHugeFileIsOneUnreadableFile) {
  CopyFolder(test::TestDataPath("mibs"));
  EXPECT_EQ(LoadMibFolder(), UnreadableMibFiles{});
  const int modulesCount = OidMappingCount();
  Write("AT-BOUND.mib", "vextralAtBound OBJECT IDENTIFIER ::= { enterprises 99978 }\n");
  fs::resize_file(MibDir() / "AT-BOUND.mib", kMaxMibFileBytes);
  const fs::path huge = MibDir() / "HUGE-MIB.mib";
  test::MakeLargeFile(huge, uint64_t{40} << 30, kMaxMibFileBytes + 1);
  std::vector<std::wstring> told;
  const UnreadableMibFiles unreadable =
      LoadMibFolder([&](const std::wstring& path, const std::string* bytes) {
        if (bytes == nullptr) told.push_back(path);
      });
  EXPECT_EQ(unreadable,
            UnreadableMibFiles{AppPaths.mibDir + platform::kPathSeparator + L"HUGE-MIB.mib"});
  EXPECT_EQ(told, unreadable);
  EXPECT_EQ(Oid(L"vextralAtBound"), "1.3.6.1.4.1.99978");
  EXPECT_EQ(OidMappingCount(), modulesCount + 1);
  ExpectLogged(modulesCount + 1);
  // One byte past the bound is too many.
  fs::remove(MibDir() / "AT-BOUND.mib");
  fs::resize_file(huge, kMaxMibFileBytes + 1);
  EXPECT_EQ(LoadMibFolder(), unreadable);
  EXPECT_EQ(OidMappingCount(), modulesCount);
}

struct ReferenceRow {
  std::string module, name, oid;
};

// What a full SMI compiler says the test modules define.
std::vector<ReferenceRow> ReferenceRows() {
  std::istringstream table(
      test::ReadBytes(test::TestDataPath("mibs-reference/_ALL-with-kind.tsv")));
  std::vector<ReferenceRow> rows;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    ReferenceRow row;
    std::string kind;
    std::getline(fields, row.module, '\t');
    std::getline(fields, row.name, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, row.oid, '\t');
    rows.push_back(row);
  }
  return rows;
}

// The scanner reads less than a compiler, so some names differ; on these modules they are,
// each with its cause:
//  - "name OBJECT IDENTIFIER ::=" with the braces on the next line (DISMAN-EVENT-MIB,
//    SNMP-NOTIFICATION-MIB, NOTIFICATION-LOG-MIB, SNMP-TARGET-MIB) and everything below it;
//  - all-number values { 0 0 }: zeroDotZero, nullSpecific;
//  - names that two modules give different OIDs (UCD-SNMP-MIB against NET-SNMP-TC and
//    KEEPALIVED-MIB, SNMPv2-MIB against SNMP-COMMUNITY-MIB): the later file wins, so one of
//    the two rows cannot agree; such a name must get one of its two OIDs.
// Among the 2741 rows whose name has one OID, 2663 agree (97.2 %; the 11 rows below
// UCD-SNMP-MIB's "version" follow whichever "version" won). The floor of 96 % allows for
// those limits and for the enumeration order, and still fails when a definition form is lost:
// the OBJECT-GROUP and MODULE-COMPLIANCE rows alone are 189, names standing on the line above
// their OBJECT IDENTIFIER over 28.
TEST_F(RealMibFolder, AgreesWithAFullCompiler) {
  CopyFolder(test::TestDataPath("mibs"));
  LoadMibFolder();
  const auto names = Snapshot();
  const std::vector<ReferenceRow> rows = ReferenceRows();
  std::map<std::string, std::set<std::string>> oidsOfName;
  for (const ReferenceRow& row : rows) oidsOfName[row.name].insert(row.oid);
  int unambiguous = 0;
  int agree = 0;
  std::string differing;
  for (const ReferenceRow& row : rows) {
    const auto found = names.find(row.name);
    const std::string got = found == names.end() ? "nothing" : found->second;
    if (oidsOfName[row.name].size() > 1) {
      EXPECT_EQ(oidsOfName[row.name].count(got), 1u) << row.name;
      continue;
    }
    ++unambiguous;
    if (got == row.oid) {
      ++agree;
    } else {
      differing += "  " + row.module + "::" + row.name + " " + row.oid + " got " + got + "\n";
    }
  }
  ASSERT_GT(unambiguous, 2500);
  EXPECT_GE(agree * 100, unambiguous * 96) << agree << " of " << unambiguous << " agree:\n"
                                           << differing;
  std::cout << agree << " of " << unambiguous << " unambiguous reference names agree ("
            << rows.size() << " rows in all)\n";
}

std::string DescribeDifference(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [name, oid] : before) {
    const auto found = after.find(name);
    if (found == after.end())
      text += "\n  lost " + name + " " + oid;
    else if (found->second != oid)
      text += "\n  " + name + " " + oid + " -> " + found->second;
  }
  for (const auto& [name, oid] : after) {
    if (before.count(name) == 0) text += "\n  new " + name + " " + oid;
  }
  return text;
}

// Loading again gives the same tables; so does another enumeration order once the modules
// whose definitions collide with another module's are left out: UCD-SNMP-MIB and
// SNMP-COMMUNITY-MIB give names a second OID.
TEST_F(RealMibFolder, StableAcrossRunsAndEnumerationOrders) {
  CopyFolder(test::TestDataPath("mibs"));
  LoadMibFolder();
  const int fullCount = OidMappingCount();
  const auto fullNames = Snapshot();
  LoadMibFolder();
  EXPECT_EQ(OidMappingCount(), fullCount);
  EXPECT_EQ(Snapshot(), fullNames);

  const std::set<std::string> colliding = {"UCD-SNMP-MIB.txt", "SNMP-COMMUNITY-MIB.mib"};
  std::mt19937 random(20261218);
  int count = -1;
  std::map<std::string, std::string> names;
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(MibDir());
    fs::create_directories(MibDir());
    std::vector<std::string> prefixes;
    for (int i = 0; i < 64; ++i) prefixes.push_back(std::to_string(random() % 100000) + "-");
    CopyFolder(test::TestDataPath("mibs"), prefixes, colliding);
    LoadMibFolder();
    if (round == 0) {
      count = OidMappingCount();
      names = Snapshot();
      EXPECT_GT(count, 1800);
    } else {
      EXPECT_EQ(OidMappingCount(), count) << "round " << round;
      const auto now = Snapshot();
      EXPECT_TRUE(now == names) << "round " << round << DescribeDifference(names, now);
    }
  }
}

}  // namespace
}  // namespace vx
