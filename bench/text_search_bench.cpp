// Find in a viewer: one search through a journal of 16 Mi characters (the most the viewers
// show), its only match at the far end, down from the start and up from the end, with and
// without Match case; the standard library's find as the yardstick for the case-exact search.
//
// Run: build/native/bench/text_search_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "common/text_search.h"

namespace {

constexpr size_t kJournalCharacters = size_t{16} << 20;

// Entries as the journal stores them (the v2c-alltypes trap), up to the size.
std::wstring JournalText() {
  const std::wstring entry =
      L"2026-12-18 10:00:00.000       FROM: 127.0.0.1\r\r\n"
      L"---> [1] 1.3.6.1.2.1.1.3.0  TimeTicks = 4294967295\r\r\n"
      L"---> [2] 1.3.6.1.6.3.1.1.4.1.0  OID = 1.3.6.1.4.1.8072.2.3.0.1\r\r\n"
      L"---> [3] 1.3.6.1.4.1.8072.2.3.2.1  INTEGER = 2147483647\r\r\n"
      L"---> [5] 1.3.6.1.4.1.8072.2.3.2.3  OCTET STRING = \"hello world\"\r\r\n"
      L"---> [8] 1.3.6.1.4.1.8072.2.3.2.6  IpAddress = 192.0.2.1\r\r\n\r\r\n";
  std::wstring text;
  text.reserve(kJournalCharacters + entry.size());
  while (text.size() < kJournalCharacters) text += entry;
  return text;
}

const std::wstring& Journal(bool matchAtEnd) {
  static const std::wstring atEnd = JournalText() + L"OCTET STRING = \"Port eth1 link DOWN\"";
  static const std::wstring atStart = L"OCTET STRING = \"Port eth1 link DOWN\"" + JournalText();
  return matchAtEnd ? atEnd : atStart;
}

// Characters searched (or copied) per second.
void CountCharacters(benchmark::State& state, const std::wstring& text) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_FindDown(benchmark::State& state) {
  const std::wstring& text = Journal(true);
  const std::wstring_view word = state.range(0) != 0 ? L"link DOWN" : L"link down";
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vx::FindInText(text, 0, {word, state.range(0) != 0, vx::SearchDirection::down}));
  }
  CountCharacters(state, text);
}
BENCHMARK(BM_FindDown)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindUp(benchmark::State& state) {
  const std::wstring& text = Journal(false);
  const std::wstring_view word = state.range(0) != 0 ? L"link DOWN" : L"link down";
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vx::FindInText(text, text.size(), {word, state.range(0) != 0, vx::SearchDirection::up}));
  }
  CountCharacters(state, text);
}
BENCHMARK(BM_FindUp)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: the library's own search for the same letters, down.
void BM_WstringFind(benchmark::State& state) {
  const std::wstring& text = Journal(true);
  for (auto _ : state) benchmark::DoNotOptimize(text.find(L"link DOWN"));
  CountCharacters(state, text);
}
BENCHMARK(BM_WstringFind)->Unit(benchmark::kMillisecond);

// What a search costs the viewer before it starts: its copy of the edit control's text.
void BM_CopyText(benchmark::State& state) {
  const std::wstring& text = Journal(true);
  for (auto _ : state) {
    std::wstring copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  CountCharacters(state, text);
}
BENCHMARK(BM_CopyText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
