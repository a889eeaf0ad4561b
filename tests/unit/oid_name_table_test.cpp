// The OID name tables as a load of MIB text fills them. A value "{ 1 3 ... -1 }" is numeric at
// once: its negative last word makes it no reference, so its numbers are the OID.
#include <gtest/gtest.h>

#include <string>

#include "mib/mib.h"
#include "mib_text_loads.h"

namespace vx {
namespace {

class OidNameTableTest : public ::testing::Test {
 protected:
  void TearDown() override { test::EmptyMibTables(); }
  // The name's OID in the tables, "" when it has none.
  static std::wstring Oid(const MibTables& tables, const std::wstring& name) {
    const auto found = tables.names.find(name);
    return found == tables.names.end() ? L"" : found->second.oid;
  }
  static std::string Define(const std::string& name, const std::string& parent, int arc) {
    return name + " OBJECT IDENTIFIER ::= { " + parent + " " + std::to_string(arc) + " }\n";
  }
  // A name given the resolution of another while the file is read, before the resolution pass.
  static std::string Probe(const std::string& name) {
    return "probe-" + name + " OBJECT IDENTIFIER ::= { " + name + " }\n";
  }
};

TEST_F(OidNameTableTest, LookupIsExactOnly) {
  test::LoadMibText("sysUpTime OBJECT IDENTIFIER ::= { 1 3 6 1 2 1 1 3 -1 }\n");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1.3"), L"sysUpTime");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1.3.0"), L"");
  EXPECT_EQ(LookupOidName(L"1.3.6.1.2.1.1"), L"");
}

TEST_F(OidNameTableTest, WellKnownRootsResolveButAreNotNames) {
  const MibTables tables = test::LoadMibText(Probe("enterprises") + Probe("snmpModules"));
  EXPECT_EQ(Oid(tables, L"probe-enterprises"), L"1.3.6.1.4.1");
  EXPECT_EQ(Oid(tables, L"probe-snmpModules"), L"1.3.6.1.6.3");
  EXPECT_EQ(tables.names.count(L"enterprises"), 0u);
  EXPECT_EQ(tables.oidNames.at(L"1.3.6.1.4.1"), L"probe-enterprises");
  EXPECT_EQ(OidMappingCount(), 2);
}

TEST_F(OidNameTableTest, FirstNamePerOidStays) {
  const MibTables tables = test::LoadMibText(
      "first OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 9 -1 }\n"
      "second OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 9 -1 }\n");
  EXPECT_EQ(tables.oidNames.at(L"1.3.6.1.4.1.9"), L"first");
  EXPECT_EQ(Oid(tables, L"first"), L"1.3.6.1.4.1.9");
  EXPECT_EQ(Oid(tables, L"second"), L"1.3.6.1.4.1.9");
}

TEST_F(OidNameTableTest, SameNameTwiceKeepsBothOids) {
  const MibTables tables =
      test::LoadMibText("x OBJECT IDENTIFIER ::= { 1 1 -1 }\nx OBJECT IDENTIFIER ::= { 1 2 -1 }\n");
  EXPECT_EQ(Oid(tables, L"x"), L"1.2");
  EXPECT_EQ(tables.oidNames.at(L"1.1"), L"x");
  EXPECT_EQ(tables.oidNames.at(L"1.2"), L"x");
}

TEST_F(OidNameTableTest, ResolvesChainsThroughPendingDefinitions) {
  const MibTables tables =
      test::LoadMibText(Define("fooMIB", "enterprises", 42) + Define("fooObjects", "fooMIB", 1) +
                        Define("fooStatus", "fooObjects", 1) + Probe("fooStatus"));
  EXPECT_EQ(Oid(tables, L"probe-fooStatus"), L"1.3.6.1.4.1.42.1.1");
  EXPECT_EQ(Oid(tables, L"fooStatus"), L"1.3.6.1.4.1.42.1.1");
}

TEST_F(OidNameTableTest, CyclesAndOrphansFail) {
  const MibTables tables =
      test::LoadMibText(Define("a", "b", 1) + Define("b", "a", 2) + Define("orphan", "nowhere", 1) +
                        Probe("a") + Probe("orphan") + Probe("unknown"));
  for (const wchar_t* name : {L"a", L"b", L"orphan", L"probe-a", L"probe-orphan", L"probe-unknown",
                              L"unknown", L"nowhere"}) {
    EXPECT_EQ(Oid(tables, name), L"") << name;
  }
  EXPECT_TRUE(tables.names.at(L"a").pending);
  EXPECT_EQ(OidMappingCount(), 0);
}

TEST_F(OidNameTableTest, DepthLimitServesSixtyFourParentLinks) {
  // n0 hangs under enterprises; each nK under n(K-1). Resolving nK follows K+1 parent links.
  std::string text = Define("n0", "enterprises", 0);
  for (int k = 1; k <= 64; ++k)
    text += Define("n" + std::to_string(k), "n" + std::to_string(k - 1), k);
  const MibTables tables = test::LoadMibText(text + Probe("n63") + Probe("n64"));
  EXPECT_NE(Oid(tables, L"probe-n63"), L"");  // 64 links above it
  EXPECT_EQ(Oid(tables, L"probe-n64"), L"");  // 65 links
}

TEST_F(OidNameTableTest, KnownNameWinsOverPendingAndRootsWinOverAll) {
  const MibTables tables =
      test::LoadMibText(Define("enterprises", "mib-2", 99) + Define("acme", "enterprises", 7) +
                        "fixed OBJECT IDENTIFIER ::= { 1 2 3 -1 }\n" +
                        Define("fixed", "enterprises", 5) + Probe("acme") + Probe("fixed"));
  EXPECT_EQ(Oid(tables, L"probe-acme"), L"1.3.6.1.4.1.7");
  EXPECT_EQ(Oid(tables, L"probe-fixed"), L"1.2.3");
  EXPECT_EQ(Oid(tables, L"acme"), L"1.3.6.1.4.1.7");
  EXPECT_EQ(Oid(tables, L"fixed"), L"1.2.3");
}

}  // namespace
}  // namespace vx
