#include "export/journal_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/text_codec.h"
#include "shell/mib_folder_check.h"
#include "test_support.h"

namespace vx {
namespace {

std::string exported;
std::vector<std::wstring> notices;

bool Collect(std::string_view bytes) {
  exported.append(bytes);
  return true;
}
void Notice(std::wstring_view line) { notices.emplace_back(line); }

class JournalExportTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    std::filesystem::create_directories(dir_);
    exported.clear();
    notices.clear();
  }
  void TearDown() override {
    test::EmptyMibTables();
    DataFolderTest::TearDown();
  }
  int Export(const std::string& journal) {
    const std::filesystem::path path = dir_ / "SNMP.txt";
    test::WriteBytes(path, journal);
    ExportRequest request;
    request.format = ExportFormat::jsonl;
    request.journalPath = path.wstring();
    request.mibFolder = test::TestDataPath("mibs").wstring();
    request.mibFolderNamed = true;
    request.loadMibFolder = LoadMibFolderAside;
    return ExportJournal(request, Collect, Notice);
  }
};

// One binding of 65,400 arcs (a real 65 KB trap can carry it) below ifIndex: it is named by one
// walk down the OID tree, at most one step per arc, not by a lookup of every prefix (which
// would read some two billion arcs).
TEST_F(JournalExportTest, NamingABindingTakesAStepPerArcAtMost) {
  constexpr size_t kArcs = 65400;
  std::string oid = "1.3.6.1.2.1.2.2.1.1";
  std::string instance;
  for (size_t arcs = 10; arcs < kArcs; ++arcs) instance += ".7";
  oid += instance;
  const std::string journal = "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n---> [1] " +
                              oid + "  INTEGER = 3\r\r\n\r\r\n";
  const uint64_t before = OidLookupSteps();
  ASSERT_EQ(Export(journal), 0);
  const uint64_t steps = OidLookupSteps() - before;
  EXPECT_GT(steps, 0u);
  EXPECT_LE(steps, kArcs);
  EXPECT_NE(exported.find("\"name\":\"ifIndex" + instance + "\""), std::string::npos);
  EXPECT_TRUE(notices.empty());
}

// Labels come from IF-MIB and IP-MIB, whatever order the folder lists the modules in.
TEST_F(JournalExportTest, LabelsOfTheModulesThatReplaceTheOlderOnes) {
  const std::string journal =
      "2026-03-05 07:08:09.045       FROM: 192.0.2.10\r\r\n"
      "---> [1] 1.3.6.1.2.1.2.2.1.8.3  INTEGER = 5\r\r\n"
      "---> [2] 1.3.6.1.2.1.2.2.1.8.4  INTEGER = 7\r\r\n"
      "---> [3] 1.3.6.1.2.1.4.1.0  INTEGER = 1\r\r\n\r\r\n";
  ASSERT_EQ(Export(journal), 0);
  for (const char* labelled :
       {R"x("name":"ifOperStatus.3","type":"INTEGER","value":"5","label":"dormant(5)")x",
        R"x("name":"ifOperStatus.4","type":"INTEGER","value":"7","label":"lowerLayerDown(7)")x",
        R"x("name":"ipForwarding.0","type":"INTEGER","value":"1","label":"forwarding(1)")x"}) {
    EXPECT_NE(exported.find(labelled), std::string::npos) << labelled << "\n" << exported;
  }
}

}  // namespace
}  // namespace vx
