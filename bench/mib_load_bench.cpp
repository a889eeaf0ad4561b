// MIB loading: whole-folder reloads of real MIB collections in process (Google Benchmark), the
// hostile shapes of the unit test's cost check at two sizes, the same folder loads by
// `vextral --check-mibs` as separate processes with their peak memory, net-snmp's snmptranslate
// loading the same files as the peer, LookupOidName against the full table, and single large
// files (ordinary and hostile 10 MB, 200 MB in four encodings) loaded alone.
//
// Run: build/native/bench/mib_load_bench [--benchmark_filter=...]
// (VEXTRAL_BENCH_SMALL=1 leaves out the single large files.)
// Needs the tree's test data (tests/data, or VEXTRAL_TESTDATA), the vextral of the same build
// and snmptranslate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../tests/unit/mib_load_shapes.h"
#include "mib/mib.h"
#include "platform/text_codec.h"
#include "shell/app_paths.h"

namespace {

namespace fs = std::filesystem;

fs::path TestData(const std::string& relative) {
  const char* root = std::getenv("VEXTRAL_TESTDATA");
  return fs::path(root != nullptr ? root : VEXTRAL_TESTDATA_DIR) / relative;
}

struct Collection {
  std::string label;
  fs::path dataDir;  // its mibs/ subfolder holds the files
};

fs::path g_root;
std::vector<Collection> g_collections;

// libsmi keeps its modules without extension in subfolders: flat, with ".mib" appended.
void PrepareCollections() {
  // A name of this run's own: two runs side by side must not share the folder.
  g_root =
      fs::temp_directory_path() / ("vextral-mib-bench-" + std::to_string(std::random_device{}()));
  fs::remove_all(g_root);
  Collection libsmi{"libsmi", g_root / "libsmi"};
  fs::create_directories(libsmi.dataDir / "mibs");
  for (const auto& entry : fs::recursive_directory_iterator(TestData("mibs-libsmi"))) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(),
                  libsmi.dataDir / "mibs" / (entry.path().filename().string() + ".mib"),
                  fs::copy_options::overwrite_existing);
  }
  Collection netsnmp{"netsnmp", g_root / "netsnmp"};
  fs::create_directories(netsnmp.dataDir);
  fs::copy(TestData("mibs-netsnmp"), netsnmp.dataDir / "mibs", fs::copy_options::recursive);
  Collection empty{"empty", g_root / "empty"};
  fs::create_directories(empty.dataDir / "mibs");
  g_collections = {libsmi, netsnmp, empty};
}

void UseCollection(const Collection& collection) {
  vx::InitAppPathsAt(vx::platform::DecodeUtf8OrAnsi(collection.dataDir.string()));
}

void BM_LoadMibFolder(benchmark::State& state) {
  const Collection& collection = g_collections[static_cast<size_t>(state.range(0))];
  UseCollection(collection);
  for (auto _ : state) vx::LoadMibFolder();
  state.SetLabel(collection.label + ", " + std::to_string(vx::OidMappingCount()) + " mappings");
}
BENCHMARK(BM_LoadMibFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The tables emptied, untimed, by a load of the empty folder; then the MIB folder is folder.
void EmptyTablesThenUse(const fs::path& folder) {
  vx::SetMibFolder(vx::platform::DecodeUtf8OrAnsi((g_collections[2].dataDir / "mibs").string()));
  vx::LoadMibFolder();
  vx::SetMibFolder(vx::platform::DecodeUtf8OrAnsi(folder.string()));
}

// The scanner alone: the collection's MIB files loaded as the loader loads them, timed from the
// start of the load to the end of the last file's scan, so without the resolution pass (the
// files are in the page cache: their reads cost little beside their scans). Emptying the tables
// between runs is not timed.
void BM_ScanMibFiles(benchmark::State& state) {
  const Collection& collection = g_collections[static_cast<size_t>(state.range(0))];
  UseCollection(collection);
  int64_t bytes = 0;
  size_t files = 0;
  for (auto _ : state) {
    EmptyTablesThenUse(collection.dataDir / "mibs");
    bytes = 0;
    files = 0;
    const auto start = std::chrono::steady_clock::now();
    auto scanned = start;
    vx::LoadMibFolder([&](const std::wstring&, const std::string* read) {
      scanned = std::chrono::steady_clock::now();
      bytes += read != nullptr ? static_cast<int64_t>(read->size()) : 0;
      ++files;
    });
    state.SetIterationTime(std::chrono::duration<double>(scanned - start).count());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetLabel(collection.label + ", " + std::to_string(files) + " files");
}
BENCHMARK(BM_ScanMibFiles)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hostile shapes of the unit test's cost check, at its two sizes (the smaller, and four
// times it): the load of the shape as the one file of a folder, from empty tables, scan and
// resolution, timed. Emptying them is not.
void BM_LoadShape(benchmark::State& state) {
  const vx::test::LoadShape& shape = vx::test::kLoadShapes[state.range(0)];
  const std::string text = shape.make(shape.size * static_cast<int>(state.range(1)));
  const fs::path folder = g_root / "shape";
  fs::create_directories(folder);
  std::ofstream(folder / "SHAPE.mib", std::ios::binary) << text;
  UseCollection(g_collections[2]);
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTablesThenUse(folder);
    state.ResumeTiming();
    vx::LoadMibFolder();
  }
  fs::remove_all(folder);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetLabel(std::string(shape.name) + " x" + std::to_string(state.range(1)));
}
BENCHMARK(BM_LoadShape)
    ->ArgsProduct({benchmark::CreateDenseRange(
                       0, static_cast<int64_t>(std::size(vx::test::kLoadShapes)) - 1, 1),
                   {1, 4}})
    ->Unit(benchmark::kMillisecond);

// OIDs of the full libsmi table; the misses are the same OIDs with an instance suffix, the
// form in which traps carry most of them.
std::vector<std::wstring> TableOids(bool instance) {
  UseCollection(g_collections[0]);
  vx::LoadMibFolder();
  std::vector<std::wstring> oids;
  for (const auto& [oid, name] : vx::SnapshotMibTables().oidNames) {
    oids.push_back(instance ? oid + L".0" : oid);
  }
  std::sort(oids.begin(), oids.end());
  return oids;
}

// Looks up each key in turn; found says whether the lookup named it.
template <typename Key, typename Found>
void LookupLoop(benchmark::State& state, const std::vector<Key>& oids, Found found) {
  size_t i = 0;
  size_t named = 0;
  for (auto _ : state) {
    named += found(oids[i]) ? 1 : 0;
    if (++i == oids.size()) i = 0;
  }
  benchmark::DoNotOptimize(named);
  state.SetLabel(std::to_string(oids.size()) + " OIDs in the table");
}

void LookupTextLoop(benchmark::State& state, bool instance) {
  LookupLoop(state, TableOids(instance),
             [](const std::wstring& oid) { return !vx::LookupOidName(oid).empty(); });
}
void BM_LookupOidNameHit(benchmark::State& state) { LookupTextLoop(state, false); }
void BM_LookupOidNameMiss(benchmark::State& state) { LookupTextLoop(state, true); }
BENCHMARK(BM_LookupOidNameHit);
BENCHMARK(BM_LookupOidNameMiss);

// The same OIDs by their arcs, as the trap decoder looks them up, into one kept name.
void LookupArcsLoop(benchmark::State& state, bool instance) {
  std::vector<std::vector<uint64_t>> oids;
  for (const std::wstring& text : TableOids(instance)) {
    // The table's OIDs of these collections have no negative arc.
    std::vector<uint64_t> arcs;
    for (size_t at = 0; at < text.size(); at = text.find(L'.', at) + 1) {
      arcs.push_back(std::stoull(text.substr(at)));
      if (text.find(L'.', at) == std::wstring::npos) break;
    }
    oids.push_back(std::move(arcs));
  }
  std::wstring name;
  LookupLoop(state, oids,
             [&](const std::vector<uint64_t>& arcs) { return vx::LookupOidName(arcs, name); });
}
void BM_LookupOidNameByArcsHit(benchmark::State& state) { LookupArcsLoop(state, false); }
void BM_LookupOidNameByArcsMiss(benchmark::State& state) { LookupArcsLoop(state, true); }
BENCHMARK(BM_LookupOidNameByArcsHit);
BENCHMARK(BM_LookupOidNameByArcsMiss);

struct ProcessRun {
  double seconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// One argument for the shell, taken as it is: in single quotes, each quote of its own closed,
// escaped and opened again.
std::string ShellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a program with its output discarded: wall time, and its peak RSS as GNU time reports it
// (a child's own rusage would carry this process's size across the exec). The shell that
// std::system starts execs GNU time, so the figures of every run carry the same small cost of
// that start, the empty folder's run as well.
ProcessRun RunProcess(const std::vector<std::string>& command) {
  const std::string rssFile = (g_root / "maxrss.txt").string();
  std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", rssFile};
  argv.insert(argv.end(), command.begin(), command.end());
  std::string line = "exec";
  for (const std::string& arg : argv) line += " " + ShellQuoted(arg);
  line += " >/dev/null 2>&1";
  std::error_code ignored;
  fs::remove(rssFile, ignored);  // no figure of an earlier run, should GNU time not start
  std::fflush(stdout);
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(line.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 0 only when the program ran and exited with 0.
  run.ok = status == 0;
  if (FILE* file = std::fopen(rssFile.c_str(), "r")) {
    if (std::fscanf(file, "%ld", &run.maxRssKb) != 1) run.maxRssKb = 0;
    std::fclose(file);
  }
  return run;
}

// The median of five runs (wall time), with the largest peak RSS seen.
ProcessRun Median(const std::vector<std::string>& argv) {
  std::vector<ProcessRun> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(RunProcess(argv));
  std::sort(runs.begin(), runs.end(),
            [](const ProcessRun& a, const ProcessRun& b) { return a.seconds < b.seconds; });
  ProcessRun median = runs[2];
  for (const ProcessRun& run : runs) median.maxRssKb = std::max(median.maxRssKb, run.maxRssKb);
  return median;
}

void CompareWithNetSnmp(const std::string& vextral) {
  std::printf(
      "\nWhole-folder load as its own process, vextral --check-mibs <dir> against\n"
      "snmptranslate -m ALL -M <dir> -On SNMPv2-MIB::sysUpTime (median of 5; peak RSS):\n");
  std::printf("%-8s %8s %12s %12s %14s %12s %8s\n", "folder", "files", "vextral ms", "vextral KB",
              "snmptranslate", "net-snmp KB", "ratio");
  const ProcessRun baseline =
      Median({vextral, "--check-mibs", (g_collections[2].dataDir / "mibs").string()});
  for (size_t c = 0; c < 2; ++c) {
    const Collection& collection = g_collections[c];
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(collection.dataDir / "mibs")) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    const std::string dir = (collection.dataDir / "mibs").string();
    const ProcessRun ours = Median({vextral, "--check-mibs", dir});
    const ProcessRun peer =
        Median({"/usr/bin/snmptranslate", "-m", "ALL", "-M", dir, "-On", "SNMPv2-MIB::sysUpTime"});
    std::printf("%-8s %8zu %12.1f %12ld %14.1f %12ld %7.1fx%s\n", collection.label.c_str(), files,
                ours.seconds * 1e3, ours.maxRssKb, peer.seconds * 1e3, peer.maxRssKb,
                peer.seconds / ours.seconds, ours.ok && peer.ok ? "" : "  (a run failed)");
  }
  std::printf("empty folder process: %.1f ms, %ld KB (start-up floor of the figures above)\n",
              baseline.seconds * 1e3, baseline.maxRssKb);
}

// ---- Single large files, each in a folder of its own.

// libsmi's modules one after the other until the text holds `size` bytes: ordinary MIB text.
std::string OrdinaryText(size_t size) {
  std::string modules;
  for (const auto& entry : fs::recursive_directory_iterator(TestData("mibs-libsmi"))) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    modules.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string text;
  text.reserve(size + modules.size());
  while (text.size() < size) text += modules;
  text.resize(size);
  return text;
}

// A 65-long definition chain, then one brace whose lines each hold a thousand of its names,
// until the file holds `size` bytes: every word is the first of a value that is no reference,
// so each is resolved while the file is read.
std::string HostileText(size_t size) {
  std::string text;
  for (int i = 0; i < 65; ++i) {
    text += "c" + std::to_string(i) + " OBJECT IDENTIFIER ::= { " +
            (i == 0 ? std::string("enterprises") : "c" + std::to_string(i - 1)) + " 1 }\n";
  }
  text += "flood OBJECT IDENTIFIER ::= {\n";
  while (text.size() < size) {
    for (int i = 0; i < 1000; ++i) text += "c64 ";
    text += "\n";
  }
  return text + "-1 }\n";
}

std::string RandomText(size_t size) {
  std::string text(size, '\0');
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& c : text) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  return text;
}

// The text with a quoted "é" (in UTF-8) after each DESCRIPTION, cut back to size at a whole
// character.
std::string WithUtf8Prose(const std::string& text, size_t size) {
  std::string out;
  out.reserve(size + size / 8);
  size_t from = 0;
  for (size_t at = text.find("DESCRIPTION"); at != std::string::npos && out.size() < size;
       at = text.find("DESCRIPTION", at + 1)) {
    out.append(text, from, at + 11 - from);
    out += " \"\xC3\xA9\"";
    from = at + 11;
  }
  if (out.size() < size) out.append(text, from, std::string::npos);
  out.resize(size);
  while (static_cast<unsigned char>(out.back()) >= 0x80) out.pop_back();
  return out;
}

fs::path WriteAlone(const std::string& label, const std::string& text) {
  const fs::path dir = g_root / ("file-" + label);
  fs::create_directories(dir);
  std::ofstream(dir / (label + ".mib"), std::ios::binary) << text;
  return dir;
}

void LoadSingleFiles(const std::string& vextral) {
  struct File {
    std::string label;
    std::string text;
  };
  constexpr size_t kTen = 10u << 20;
  constexpr size_t kLarge = 200u << 20;
  std::printf(
      "\nOne file as its own process, vextral --check-mibs <dir> (median of 5, largest\n"
      "peak RSS):\n%-26s %10s %10s %12s\n",
      "file", "MB", "ms", "peak KB");
  std::vector<File> files = {{"ordinary-10MB", OrdinaryText(kTen)},
                             {"hostile-10MB", HostileText(kTen)}};
  for (File& file : files) {
    const fs::path dir = WriteAlone(file.label, file.text);
    const size_t bytes = file.text.size();
    file.text.clear();
    file.text.shrink_to_fit();
    const ProcessRun run = Median({vextral, "--check-mibs", dir.string()});
    std::printf("%-26s %10.1f %10.1f %12ld\n", file.label.c_str(), bytes / 1048576.0,
                run.seconds * 1e3, run.maxRssKb);
    fs::remove_all(dir);
  }
  // 200 MB: pure ASCII; one byte of Windows-1252 in it (so not UTF-8); UTF-8 with a
  // non-ASCII character in every module's prose; random bytes.
  const std::vector<std::string> kinds = {"ascii", "one-non-ascii-byte", "utf8", "random"};
  for (const std::string& kind : kinds) {
    std::string text = kind == "random" ? RandomText(kLarge) : OrdinaryText(kLarge);
    if (kind == "one-non-ascii-byte") text[text.size() / 2] = '\xE9';
    if (kind == "utf8") text = WithUtf8Prose(text, kLarge);
    const std::string label = "200MB-" + kind;
    const fs::path dir = WriteAlone(label, text);
    const size_t bytes = text.size();
    text.clear();
    text.shrink_to_fit();
    const ProcessRun run = Median({vextral, "--check-mibs", dir.string()});
    std::printf("%-26s %10.1f %10.1f %12ld\n", label.c_str(), bytes / 1048576.0, run.seconds * 1e3,
                run.maxRssKb);
    fs::remove_all(dir);
  }
}

}  // namespace

int main(int argc, char** argv) {
  PrepareCollections();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code noLink;
  const fs::path self = fs::read_symlink("/proc/self/exe", noLink);
  if (!noLink && !self.empty()) {
    // The program of the same build: build/<preset>/vextral beside build/<preset>/bench/.
    const std::string vextral = (self.parent_path().parent_path() / "vextral").string();
    CompareWithNetSnmp(vextral);
    if (std::getenv("VEXTRAL_BENCH_SMALL") == nullptr) LoadSingleFiles(vextral);
  }
  std::error_code ignored;
  fs::remove_all(g_root, ignored);
  return 0;
}
