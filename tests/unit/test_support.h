// Shared helpers of the unit tests: the one wait for a condition, a fresh data folder per test
// and the tree's test data, among them the tests' reader of the captured datagrams.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/file_encoding.h"
#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/fs_path.h"
#include "platform_test_support.h"
#include "shell/app_paths.h"
#include "wait_until.h"

namespace vx::test {

// The tree's test data folder (tests/data, or VEXTRAL_TESTDATA), as the program under test must
// name it (a Z: path under Wine).
inline std::filesystem::path TestDataPath(const std::string& relative) {
  const char* root = std::getenv("VEXTRAL_TESTDATA");
  return std::filesystem::path(
      HostPath(std::string(root != nullptr ? root : VEXTRAL_TESTDATA_DIR) + "/" + relative));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Octets = std::vector<uint8_t>;

// "30 0A ff" or "300aff": white space between the digits is ignored.
inline Octets FromHex(const std::string& hex) {
  Octets octets;
  int high = -1;
  for (const char c : hex) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = digit;
    } else {
      octets.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return octets;
}

// The captured datagrams, label -> octets, from traps/datagrams.tsv ("label<TAB>hex" lines).
inline std::map<std::string, Octets> LoadRealDatagrams() {
  std::map<std::string, Octets> datagrams;
  std::ifstream in(TestDataPath("traps/datagrams.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    datagrams[line.substr(0, tab)] = FromHex(line.substr(tab + 1));
  }
  return datagrams;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty file made `wanted` bytes long, sparse where the file system allows it; where the
// size cannot be had (under Wine, a size beyond the disk's free space), `fallback` bytes. Returns
// the size given.
inline uint64_t MakeLargeFile(const std::filesystem::path& path, uint64_t wanted,
                              uint64_t fallback) {
  WriteBytes(path, "");
  std::error_code error;
  std::filesystem::resize_file(path, wanted, error);
  if (!error) return wanted;
  std::filesystem::resize_file(path, fallback);
  return fallback;
}

// Gives every test its own data folder below the system's temporary folder, with AppPaths
// pointing at it, and removes it afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<unsigned> counter{0};
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    // A number of this process's own as well: test programs run side by side, and two of them
    // may start a test of the same name in the same millisecond.
    static const unsigned processTag = std::random_device{}();
    dir_ = std::filesystem::temp_directory_path() /
           ("vextral-test-" + std::to_string(processTag) + "-" +
            std::to_string(platform::TickCount64()) + "-" + std::to_string(counter++) + "-" + name);
    std::filesystem::remove_all(dir_);
    InitAppPathsAt(dir_.wstring());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path Path(const std::wstring& path) const { return platform::FsPath(path); }
  std::filesystem::path dir_;
};

// Text appended to the file as the trap receiver appends what it composed: its bytes by the
// write rule, one text of a batch. True when it is in the file.
inline bool AppendStoredText(const std::wstring& path, std::wstring_view text) {
  AppendBatch batch;
  AppendFileBytes(text, batch.bytes);
  EndAddedText(batch);
  AppendBatchTo(path, batch);
  return batch.stored[0] != 0;
}

// One journal entry stored as the trap receiver stores it, and what its result has to say
// (a failure run's start or end) in the event log.
inline void StoreJournalEntry(std::wstring_view entry) {
  AppendBatch lines;
  NoteJournalEntryResult(AppendStoredText(AppPaths.journalPath, entry), lines, FormatTimestamp());
  if (!lines.ends.empty()) AppendEventLines(lines);
}

}  // namespace vx::test
