// Resolution remembers what it learnt between calls; these runs compare it, over random
// definitions, records and look-ups, with resolution from scratch by the rules: every result
// and the final tables must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"

namespace vx {
namespace {

using OidArcs = std::vector<int32_t>;

std::wstring Join(const OidArcs& arcs) {
  std::wstring text;
  for (const int32_t arc : arcs) text += (text.empty() ? L"" : L".") + std::to_wstring(arc);
  return text;
}

// A name placed as one arc under a named parent.
struct Definition {
  std::wstring parent;
  int32_t arc = 0;
};

// The rules, followed from scratch for every name.
struct Reference {
  std::map<std::wstring, Definition> pending;
  std::vector<std::wstring> order;
  std::map<std::wstring, OidArcs> names;  // NameOidTable
  std::map<OidArcs, std::wstring> oids;   // OidNameTable

  std::optional<OidArcs> Resolve(const std::wstring& name, int depth) const {
    if (depth > 64) return std::nullopt;
    if (name == L"enterprises") return OidArcs{1, 3, 6, 1, 4, 1};
    if (auto known = names.find(name); known != names.end()) return known->second;
    const auto found = pending.find(name);
    if (found == pending.end()) return std::nullopt;
    auto arcs = Resolve(found->second.parent, depth + 1);
    if (arcs) arcs->push_back(found->second.arc);
    return arcs;
  }
  void Store(const std::wstring& name, const Definition& definition) {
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

// The same steps as lines of one MIB file, read in order by a load.
struct MibText {
  std::string text;
  static std::string Narrow(const std::wstring& name) {
    return std::string(name.begin(), name.end());
  }
  void Store(const std::wstring& name, const Definition& definition) {
    text += Narrow(name) + " OBJECT IDENTIFIER ::= { " + Narrow(definition.parent) + " " +
            std::to_string(definition.arc) + " }\n";
  }
  // A numeric value: its negative last word makes it no reference.
  void Record(const std::wstring& name, const OidArcs& arcs) {
    text += Narrow(name) + " OBJECT IDENTIFIER ::= {";
    for (const int32_t arc : arcs) text += " " + std::to_string(arc);
    text += " -1 }\n";
  }
  // A value of one word is that word's resolution, as the file is read.
  void Resolve(const std::wstring& probe, const std::wstring& name) {
    text += Narrow(probe) + " OBJECT IDENTIFIER ::= { " + Narrow(name) + " }\n";
  }
};

// Loads the text and runs the reference's resolution pass: the tables must be the same.
void ExpectSamePass(Reference& reference, const MibText& file) {
  reference.Pass();
  const MibTables tables = test::LoadMibText(file.text);
  std::map<std::wstring, std::wstring> expectedNames, expectedOids;
  for (const auto& [n, arcs] : reference.names) expectedNames[n] = Join(arcs);
  for (const auto& [arcs, n] : reference.oids) expectedOids[Join(arcs)] = n;
  std::map<std::wstring, std::wstring> names;
  for (const auto& [n, entry] : tables.names) {
    if (!entry.oid.empty()) names[n] = entry.oid;
  }
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(tables.oidNames, expectedOids);
}

class MemoisedResolution : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
};

// Names in long chains (so the depth limit matters), cycles and dead ends (a parent that no
// definition names); some later redefined or recorded with a numeric OID while others are
// resolved, as a file does.
TEST_P(MemoisedResolution, GivesWhatResolutionFromScratchGives) {
  std::mt19937 random(static_cast<uint32_t>(GetParam()));
  const int count = 60 + GetParam() * 30;
  auto name = [](int i) { return L"n" + std::to_wstring(i); };
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<uint32_t>(below)); };
  Reference reference;
  MibText file;
  for (int step = 0; step < count * 6; ++step) {
    const int action = pick(20);
    const int i = pick(count);
    if (action < 14) {
      // Mostly a parent just before it, so chains grow long; now and then anywhere.
      const int parent = pick(8) == 0 ? pick(count) : i - 1;
      const Definition definition{pick(20) == 0 ? L"dead" + std::to_wstring(i)
                                  : parent < 0  ? L"enterprises"
                                                : name(parent),
                                  pick(4)};
      reference.Store(name(i), definition);
      file.Store(name(i), definition);
    } else if (action < 15) {
      const OidArcs arcs = {1, 3, pick(4), pick(3) + 1};
      reference.Record(name(i), arcs);
      file.Record(name(i), arcs);
    } else {
      // The probe takes the name's OID, if it has one, as the file is read.
      const std::wstring probe = L"p" + std::to_wstring(step);
      if (const auto expected = reference.Resolve(name(i), 0)) reference.Record(probe, *expected);
      file.Resolve(probe, name(i));
    }
  }
  ExpectSamePass(reference, file);
}

// A chain n0..n99 under enterprises and a branch b1..b30 under nK, the names of `first`
// defined before b30 and the rest after it. What the first of them learnt of the chain (too
// deep, or a distance to enterprises) was measured before the next became an anchor; b30
// reaches that anchor within the limit, through nK.
struct ShortenedCase {
  std::vector<int> first;
  int branch;  // K
};

class ShortenedChains : public ::testing::TestWithParam<ShortenedCase> {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
};

TEST_P(ShortenedChains, AnchorsOfThePassShortenChainsMeasuredBefore) {
  Reference reference;
  MibText file;
  auto define = [&](const std::wstring& name, const std::wstring& parent) {
    reference.Store(name, Definition{parent, 1});
    file.Store(name, Definition{parent, 1});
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
  ExpectSamePass(reference, file);
  EXPECT_TRUE(reference.names.count(L"b30") == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortenedChains,
                         ::testing::Values(ShortenedCase{{99, 60}, 70}, ShortenedCase{{99, 40}, 45},
                                           ShortenedCase{{60, 50}, 55},
                                           ShortenedCase{{63, 40}, 50}));

INSTANTIATE_TEST_SUITE_P(Seeds, MemoisedResolution, ::testing::Range(0, 12));

}  // namespace
}  // namespace vx
