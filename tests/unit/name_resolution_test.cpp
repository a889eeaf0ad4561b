// Resolution remembers what it learnt between calls; these runs compare it, over random
// definitions, records and look-ups, with resolution from scratch by the rules: every result
// and the final tables must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mib/oid_name_table.h"

namespace vx {
namespace {

// The rules, followed from scratch for every name.
struct Reference {
  std::map<std::wstring, MibDefinition> pending;
  std::vector<std::wstring> order;
  std::map<std::wstring, OidArcs> names;  // NameOidTable
  std::map<OidArcs, std::wstring> oids;   // OidNameTable

  std::optional<OidArcs> Resolve(const std::wstring& name, int depth) const {
    if (depth > 64) return std::nullopt;
    if (name == L"enterprises") return OidArcs{1, 3, 6, 1, 4, 1};
    if (auto known = names.find(name); known != names.end()) return known->second;
    const auto found = pending.find(name);
    if (found == pending.end() || !found->second.valid || found->second.arc < 0) {
      return std::nullopt;
    }
    auto arcs = Resolve(found->second.parent, depth + 1);
    if (arcs) arcs->push_back(found->second.arc);
    return arcs;
  }
  void Store(const std::wstring& name, const MibDefinition& definition) {
    if (pending.count(name) == 0) order.push_back(name);
    pending[name] = definition;
  }
  void Record(const std::wstring& name, const OidArcs& arcs) {
    names[name] = arcs;
    oids.try_emplace(arcs, name);
  }
  void Pass() {
    for (const std::wstring& name : order) {
      if (const auto arcs = Resolve(name, 0)) Record(name, *arcs);
    }
  }
};

// Runs the resolution pass on both; the caller holds MibTableLock.
void ExpectSamePass(Reference& reference) {
  reference.Pass();
  ResolvePendingDefinitions();
  std::map<std::wstring, std::wstring> expectedNames, expectedOids;
  for (const auto& [n, arcs] : reference.names) expectedNames[n] = JoinOid(arcs);
  for (const auto& [arcs, n] : reference.oids) expectedOids[JoinOid(arcs)] = n;
  std::map<std::wstring, std::wstring> names, oids;
  for (const auto& [n, oid] : NameOidTable) names[n] = oid;
  for (const auto& [oid, n] : OidNameTable) oids[oid] = n;
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(oids, expectedOids);
}

class MemoisedResolution : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    std::lock_guard<std::mutex> hold(MibTableLock);
    ClearMibTables();
  }
};

// Names in long chains (so the depth limit matters), cycles and dead ends; some later
// redefined or recorded with a numeric OID while others are looked up, as a file does.
TEST_P(MemoisedResolution, GivesWhatResolutionFromScratchGives) {
  std::mt19937 random(static_cast<uint32_t>(GetParam()));
  const int count = 60 + GetParam() * 30;
  auto name = [](int i) { return L"n" + std::to_wstring(i); };
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<uint32_t>(below)); };
  Reference reference;
  std::lock_guard<std::mutex> hold(MibTableLock);
  for (int step = 0; step < count * 6; ++step) {
    const int action = pick(20);
    const int i = pick(count);
    if (action < 14) {
      // Mostly a parent just before it, so chains grow long; now and then anywhere.
      const int parent = pick(8) == 0 ? pick(count) : i - 1;
      const MibDefinition definition{parent < 0 ? L"enterprises" : name(parent),
                                     pick(40) == 0 ? -1 : pick(4), pick(40) != 0};
      reference.Store(name(i), definition);
      StorePendingDefinition(name(i), definition);
    } else if (action < 15) {
      const OidArcs arcs = {1, 3, pick(4), pick(3) + 1};
      reference.Record(name(i), arcs);
      RecordResolvedName(name(i), JoinOid(arcs));
    } else {
      const auto expected = reference.Resolve(name(i), 0);
      EXPECT_EQ(ResolveNameToOid(name(i)), expected ? JoinOid(*expected) : L"") << name(i);
    }
  }
  ExpectSamePass(reference);
}

// A chain n0..n99 under enterprises and a branch b1..b30 under nK, the names of `first`
// resolved before b30 and the rest after it. What the first of them learnt of the chain (too
// deep, or a distance to enterprises) was measured before the next became an anchor; b30
// reaches that anchor within the limit, through nK.
struct ShortenedCase {
  std::vector<int> first;
  int branch;  // K
};

class ShortenedChains : public ::testing::TestWithParam<ShortenedCase> {};

TEST_P(ShortenedChains, AnchorsOfThePassShortenChainsMeasuredBefore) {
  std::lock_guard<std::mutex> hold(MibTableLock);
  ClearMibTables();
  Reference reference;
  auto define = [&](const std::wstring& name, const std::wstring& parent) {
    reference.Store(name, MibDefinition{parent, 1, true});
    StorePendingDefinition(name, MibDefinition{parent, 1, true});
  };
  auto chain = [](int i) {
    return i < 0 ? std::wstring(L"enterprises") : L"n" + std::to_wstring(i);
  };
  auto branch = [&](int i) {
    return i == 0 ? chain(GetParam().branch) : L"b" + std::to_wstring(i);
  };
  const std::vector<int>& first = GetParam().first;
  for (const int i : first) define(chain(i), chain(i - 1));
  define(branch(30), branch(29));
  for (int i = 0; i < 100; ++i) {
    if (std::find(first.begin(), first.end(), i) == first.end()) define(chain(i), chain(i - 1));
  }
  for (int i = 1; i < 30; ++i) define(branch(i), branch(i - 1));
  ExpectSamePass(reference);
  EXPECT_NE(NameOidTable.find(L"b30"), NameOidTable.end());
  ClearMibTables();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortenedChains,
                         ::testing::Values(ShortenedCase{{99, 60}, 70}, ShortenedCase{{99, 40}, 45},
                                           ShortenedCase{{60, 50}, 55},
                                           ShortenedCase{{63, 40}, 50}));

INSTANTIATE_TEST_SUITE_P(Seeds, MemoisedResolution, ::testing::Range(0, 12));

}  // namespace
}  // namespace vx
