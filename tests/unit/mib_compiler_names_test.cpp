// The names that the MIB loader gives the OIDs of two real collections, OID by OID, against what
// a full SMI compiler says the modules define (tests/data/*-reference), and the whole table,
// which both builds must give alike for the same folder (tests/data/names-expected).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

struct Collection {
  const char* label;      // names its files in tests/data/names-expected
  const char* folder;     // under tests/data
  bool flatWithSuffix;    // subfolders laid out flat, ".mib" appended (libsmi keeps none)
  const char* reference;  // the compiler's table, under tests/data
  int minRight;
  int maxWrong;
};

std::ostream& operator<<(std::ostream& out, const Collection& collection) {
  return out << collection.label;
}

// The data rows of a tab-separated file, each cut to its first `columns` fields.
Lines ReadRows(const fs::path& path, size_t columns) {
  std::istringstream text(test::ReadBytes(path));
  Lines rows;
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t end = 0;
    for (size_t field = 0; field < columns && end != std::string::npos; ++field) {
      end = line.find('\t', field == 0 ? 0 : end + 1);
    }
    rows.push_back(line.substr(0, end));
  }
  return rows;
}

// Lines missing from actual ("-") and new in it ("+"), at most 40 of them.
std::string Difference(const Lines& expected, const Lines& actual) {
  const std::set<std::string> want(expected.begin(), expected.end());
  const std::set<std::string> got(actual.begin(), actual.end());
  std::string text;
  int shown = 0;
  for (const std::string& line : want) {
    if (got.count(line) == 0 && shown++ < 40) text += "\n  - " + line;
  }
  for (const std::string& line : got) {
    if (want.count(line) == 0 && shown++ < 40) text += "\n  + " + line;
  }
  if (shown > 40) text += "\n  ... " + std::to_string(shown - 40) + " more";
  return text;
}

void WriteRows(const fs::path& path, const std::string& header, const Lines& rows) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header << "\n";
  for (const std::string& row : rows) out << row << "\n";
}

class CompilerNames : public test::DataFolderTest,
                      public ::testing::WithParamInterface<Collection> {
 protected:
  void TearDown() override {
    test::EmptyMibTables();
    DataFolderTest::TearDown();
  }

  // The collection's files as one MIB folder.
  void LayOut() const {
    const fs::path source = test::TestDataPath(GetParam().folder);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    const fs::path mibDir(AppPaths.mibDir);
    for (const fs::path& file : files) {
      std::string name = file.filename().string();
      if (GetParam().flatWithSuffix) name += ".mib";
      const fs::path copy = mibDir / name;
      fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
      // The shared files are read-only; Windows would refuse to delete such a copy.
      fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // The load with one fixed file order, name order: the order that LoadMibFolder takes is the
  // platform's, and where two files define one name differently the result depends on it.
  static std::map<std::string, std::string> LoadInNameOrder() {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(fs::path(AppPaths.mibDir))) {
      const std::wstring name = platform::DecodeUtf8OrAnsi(entry.path().filename().string());
      if (entry.is_regular_file() && IsMibFile(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> paths;
    for (const std::wstring& name : names) paths.push_back(AppPaths.mibDir + L"/" + name);
    LoadMibFiles(paths);
    std::map<std::string, std::string> table;
    for (const auto& [oid, name] : SnapshotMibTables().oidNames) {
      table[platform::ToUtf8(oid)] = platform::ToUtf8(name);
    }
    return table;
  }
};

// Each OID of the compiler's table is named right (the loader's name is one of the names the
// compiler gives it: two modules may name one OID), named wrong or unnamed. The wrong and the
// unnamed ones are listed with the expected data, so a new wrong name fails, and so does any
// other change of the table.
TEST_P(CompilerNames, MatchTheCompilerAndTheExpectedTable) {
  const Collection& collection = GetParam();
  LayOut();
  const std::map<std::string, std::string> table = LoadInNameOrder();

  std::map<std::string, std::set<std::string>> compilerNames;
  for (const std::string& row : ReadRows(test::TestDataPath(collection.reference), 4)) {
    std::istringstream fields(row);
    std::string module, name, kind, oid;
    std::getline(fields, module, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, oid, '\t');
    compilerNames[oid].insert(name);
  }
  ASSERT_GT(compilerNames.size(), 2000u);

  int right = 0;
  Lines wrong;
  Lines unnamed;
  for (const auto& [oid, names] : compilerNames) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    const auto ours = table.find(oid);
    if (ours == table.end()) {
      unnamed.push_back(oid + "\t" + joined);
    } else if (names.count(ours->second) != 0) {
      ++right;
    } else {
      wrong.push_back(oid + "\t" + ours->second + "\t" + joined);
    }
  }
  Lines whole;
  for (const auto& [oid, name] : table) whole.push_back(oid + "\t" + name);

  const std::string label = collection.label;
  std::cout << label << ": of " << compilerNames.size() << " OIDs " << right << " named right, "
            << wrong.size() << " wrong, " << unnamed.size() << " unnamed; " << table.size()
            << " names in all\n";
  // A developer who changed the names on purpose writes the new expected data with this.
  if (const char* out = std::getenv("VEXTRAL_NAME_TABLES_OUT")) {
    WriteRows(fs::path(out) / (label + "-wrong.tsv"), "#oid\tloader's name\tcompiler's names\twhy",
              wrong);
    WriteRows(fs::path(out) / (label + "-unnamed.tsv"), "#oid\tcompiler's names", unnamed);
    WriteRows(fs::path(out) / (label + "-table.tsv"), "#oid\tname", whole);
  }

  const fs::path expected = test::TestDataPath("names-expected");
  EXPECT_EQ(wrong, ReadRows(expected / (label + "-wrong.tsv"), 3))
      << Difference(ReadRows(expected / (label + "-wrong.tsv"), 3), wrong);
  EXPECT_EQ(unnamed, ReadRows(expected / (label + "-unnamed.tsv"), 2))
      << Difference(ReadRows(expected / (label + "-unnamed.tsv"), 2), unnamed);
  const Lines wholeExpected = ReadRows(expected / (label + "-table.tsv"), 2);
  EXPECT_TRUE(whole == wholeExpected) << Difference(wholeExpected, whole);
  EXPECT_GE(right, collection.minRight);
  EXPECT_LE(static_cast<int>(wrong.size()), collection.maxWrong);
}

// The 46 test modules have no wrong name left. In libsmi's set every wrong name comes from two
// modules defining one name at different OIDs (PIM-MIB and PIM-STD-MIB both define "pim",
// DISMAN-PING-MIB and TUBS-IBR-PING-MIB the "ping" objects): the later file's definition of the
// name wins, the earlier module's names below it move into the later one's subtree, and being
// stored first they keep the OIDs they meet there.
INSTANTIATE_TEST_SUITE_P(
    RealCollections, CompilerNames,
    ::testing::Values(Collection{"mibs", "mibs", false, "mibs-reference/_ALL-with-kind.tsv", 2300,
                                 1},
                      Collection{"libsmi", "mibs-libsmi", true,
                                 "mibs-libsmi-reference/_ALL-with-kind.tsv", 21950, 54}),
    [](const ::testing::TestParamInfo<Collection>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vx
