#include <gtest/gtest.h>

#include "mib/oid_name_table.h"

namespace vx {
namespace {

class OidNameTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    std::lock_guard<std::mutex> hold(MibTableLock);
    ClearMibTables();
  }
  static void Define(const std::wstring& name, const std::wstring& parent, int32_t arc) {
    PendingDefinitions[name] = MibDefinition{parent, arc, true};
  }
  static std::wstring Resolve(const std::wstring& name) {
    std::lock_guard<std::mutex> hold(MibTableLock);
    return ResolveNameToOid(name);
  }
};

struct SplitCase {
  std::wstring text;
  OidArcs arcs;
};

class SplitOidCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitOidCases, SplitsAndSkipsEmptyComponents) {
  EXPECT_EQ(SplitOid(GetParam().text), GetParam().arcs);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitOidCases,
                         ::testing::Values(SplitCase{L"1.3.6", {1, 3, 6}},
                                           SplitCase{L"1..3.", {1, 3}}, SplitCase{L"", {}},
                                           SplitCase{L"1.x.3", {1, 0, 3}}, SplitCase{L".5", {5}},
                                           SplitCase{L"4294967295", {2147483647}},
                                           SplitCase{L"1.-2", {1, -2}}));

TEST(JoinOid, JoinsSignedDecimalArcs) {
  EXPECT_EQ(JoinOid({1, 3}), L"1.3");
  EXPECT_EQ(JoinOid({}), L"");
  EXPECT_EQ(JoinOid({-1, 0, 2147483647}), L"-1.0.2147483647");
}

TEST_F(OidNameTableTest, LookupIsExactOnly) {
  {
    std::lock_guard<std::mutex> hold(MibTableLock);
    RecordResolvedName(L"sysUpTime", L"1.3.6.1.2.1.1.3");
  }
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1.3"), L"sysUpTime");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1.3.0"), L"");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1"), L"");
}

TEST_F(OidNameTableTest, WellKnownRootsResolveButAreNotNames) {
  EXPECT_EQ(Resolve(L"enterprises"), L"1.3.6.1.4.1");
  EXPECT_EQ(Resolve(L"snmpModules"), L"1.3.6.1.6.3");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1"), L"");
  EXPECT_EQ(OidMappingCount(), 0);
}

TEST_F(OidNameTableTest, FirstNamePerOidStays) {
  std::lock_guard<std::mutex> hold(MibTableLock);
  RecordResolvedName(L"first", L"1.3.6.1.4.1.9");
  RecordResolvedName(L"second", L"1.3.6.1.4.1.9");
  EXPECT_EQ(OidNameTable.at(L"1.3.6.1.4.1.9"), L"first");
  EXPECT_EQ(NameOidTable.at(L"first"), L"1.3.6.1.4.1.9");
  EXPECT_EQ(NameOidTable.at(L"second"), L"1.3.6.1.4.1.9");
}

TEST_F(OidNameTableTest, SameNameTwiceKeepsBothOids) {
  std::lock_guard<std::mutex> hold(MibTableLock);
  RecordResolvedName(L"x", L"1.1");
  RecordResolvedName(L"x", L"1.2");
  EXPECT_EQ(NameOidTable.at(L"x"), L"1.2");
  EXPECT_EQ(OidNameTable.at(L"1.1"), L"x");
  EXPECT_EQ(OidNameTable.at(L"1.2"), L"x");
}

TEST_F(OidNameTableTest, ResolvesChainsThroughPendingDefinitions) {
  Define(L"fooMIB", L"enterprises", 42);
  Define(L"fooObjects", L"fooMIB", 1);
  Define(L"fooStatus", L"fooObjects", 1);
  EXPECT_EQ(Resolve(L"fooStatus"), L"1.3.6.1.4.1.42.1.1");
}

TEST_F(OidNameTableTest, UnusableDefinitionsAndCyclesFail) {
  Define(L"a", L"b", 1);
  Define(L"b", L"a", 2);
  PendingDefinitions[L"negative"] = MibDefinition{L"enterprises", -1, true};
  PendingDefinitions[L"invalid"] = MibDefinition{L"enterprises", 3, false};
  Define(L"orphan", L"nowhere", 1);
  for (const wchar_t* name : {L"a", L"negative", L"invalid", L"orphan", L"unknown"}) {
    EXPECT_EQ(Resolve(name), L"") << name;
  }
  std::lock_guard<std::mutex> hold(MibTableLock);
  OidArcs untouched = {7};
  EXPECT_FALSE(ResolveName(L"a", untouched, 0));
  EXPECT_EQ(untouched, OidArcs{7});
}

TEST_F(OidNameTableTest, DepthLimitServesSixtyFourParentLinks) {
  // n0 hangs under enterprises; each nK under n(K-1). Resolving nK follows K+1 parent links.
  Define(L"n0", L"enterprises", 0);
  for (int k = 1; k <= 64; ++k) Define(L"n" + std::to_wstring(k), L"n" + std::to_wstring(k - 1), k);
  EXPECT_NE(Resolve(L"n63"), L"");  // 64 links above it
  EXPECT_EQ(Resolve(L"n64"), L"");  // 65 links
}

TEST_F(OidNameTableTest, KnownNameWinsOverPendingAndRootsWinOverAll) {
  Define(L"enterprises", L"mib-2", 99);
  Define(L"acme", L"enterprises", 7);
  {
    std::lock_guard<std::mutex> hold(MibTableLock);
    NameOidTable[L"fixed"] = L"1.2.3";
  }
  Define(L"fixed", L"enterprises", 5);
  EXPECT_EQ(Resolve(L"acme"), L"1.3.6.1.4.1.7");
  EXPECT_EQ(Resolve(L"fixed"), L"1.2.3");
}

}  // namespace
}  // namespace vx
