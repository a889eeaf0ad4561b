#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vx {
namespace {

std::optional<std::string> None() { return std::nullopt; }

struct LineCase {
  const char* name;
  std::vector<std::string_view> arguments;
  ProgramMode mode;
  std::optional<std::string> dataDir;
  std::optional<std::string> operand;
  std::string error;
  ExportFormat format = ExportFormat::csv;
  std::optional<std::string> mibsDir =
      std::nullopt;  // the whole complaint, or "" for a line that is understood
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class CommandLineCase : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCase, ReadsModeFolderAndOperand) {
  const LineCase& expected = GetParam();
  const CommandLine line = ParseCommandLine(expected.arguments);
  EXPECT_EQ(line.error, expected.error);
  if (!expected.error.empty()) return;
  EXPECT_EQ(line.mode, expected.mode);
  EXPECT_EQ(line.dataDir, expected.dataDir);
  EXPECT_EQ(line.operand, expected.operand);
  EXPECT_EQ(line.exportFormat, expected.format);
  EXPECT_EQ(line.mibsDir, expected.mibsDir);
}

const char kTryHelp[] = " (try --help)";

std::string Complaint(const std::string& what) { return "vextral: " + what + kTryHelp; }

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCase,
    ::testing::Values(
        LineCase{"Nothing", {}, ProgramMode::receive, None(), None(), ""},
        LineCase{"Help", {"--help"}, ProgramMode::help, None(), None(), ""},
        LineCase{"Version", {"--version"}, ProgramMode::version, None(), None(), ""},
        // The first of the two decides, and what follows it is not looked at.
        LineCase{
            "HelpBeforeNonsense", {"--help", "--bogus"}, ProgramMode::help, None(), None(), ""},
        LineCase{"VersionAfterDataDir",
                 {"--data-dir", "/d", "--version"},
                 ProgramMode::version,
                 "/d",
                 None(),
                 ""},
        LineCase{"DataDir",
                 {"--data-dir", "/var/lib/vextral/Vextral"},
                 ProgramMode::receive,
                 "/var/lib/vextral/Vextral",
                 None(),
                 ""},
        LineCase{
            "DataDirJoined", {"--data-dir=/srv/v"}, ProgramMode::receive, "/srv/v", None(), ""},
        // A value is the next argument whatever it looks like, as getopt takes it.
        LineCase{"DataDirStartingWithDash",
                 {"--data-dir", "-d"},
                 ProgramMode::receive,
                 "-d",
                 None(),
                 ""},
        LineCase{
            "DataDirValueKeepsEquals", {"--data-dir=a=b"}, ProgramMode::receive, "a=b", None(), ""},
        LineCase{
            "CheckMibsDefaultFolder", {"--check-mibs"}, ProgramMode::checkMibs, None(), None(), ""},
        LineCase{"CheckMibsFolder",
                 {"--check-mibs", "new-mibs"},
                 ProgramMode::checkMibs,
                 None(),
                 "new-mibs",
                 ""},
        LineCase{"CheckMibsFolderFirst",
                 {"new-mibs", "--check-mibs"},
                 ProgramMode::checkMibs,
                 None(),
                 "new-mibs",
                 ""},
        LineCase{"CheckMibsWithDataDir",
                 {"--check-mibs", "--data-dir", "/d"},
                 ProgramMode::checkMibs,
                 "/d",
                 None(),
                 ""},
        LineCase{"DashOperand", {"--check-mibs", "-"}, ProgramMode::checkMibs, None(), "-", ""},
        LineCase{"AfterDoubleDash",
                 {"--check-mibs", "--", "--odd"},
                 ProgramMode::checkMibs,
                 None(),
                 "--odd",
                 ""},
        LineCase{"DoubleDashThenOption",
                 {"--", "--help"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument '--help'")},
        LineCase{"UnknownOption",
                 {"--port", "1"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument '--port'")},
        LineCase{"UnknownShortOption",
                 {"-h"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument '-h'")},
        LineCase{"OperandWithoutMode",
                 {"x"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument 'x'")},
        LineCase{"SecondOperand",
                 {"--check-mibs", "a", "b"},
                 ProgramMode::checkMibs,
                 None(),
                 None(),
                 Complaint("unknown argument 'b'")},
        LineCase{"EmptyOperand",
                 {"--check-mibs", ""},
                 ProgramMode::checkMibs,
                 None(),
                 None(),
                 Complaint("an empty folder or file name")},
        LineCase{"ValueOnAFlag",
                 {"--help=x"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument '--help=x'")},
        LineCase{"DataDirMissing",
                 {"--data-dir"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--data-dir' needs a value")},
        LineCase{"DataDirEmpty",
                 {"--data-dir="},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--data-dir' needs a value")},
        LineCase{"DataDirTwice",
                 {"--data-dir", "a", "--data-dir", "a"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--data-dir' is given twice")},
        LineCase{"CheckMibsTwice",
                 {"--check-mibs", "--check-mibs"},
                 ProgramMode::checkMibs,
                 None(),
                 None(),
                 Complaint("option '--check-mibs' is given twice")},
        LineCase{"ExportCsv", {"--export", "csv"}, ProgramMode::exportJournal, None(), None(), ""},
        LineCase{"ExportJsonlOfAFileWithMibs",
                 {"--export=jsonl", "old/SNMP.txt", "--mibs", "new-mibs", "--data-dir", "/d"},
                 ProgramMode::exportJournal,
                 "/d",
                 "old/SNMP.txt",
                 "",
                 ExportFormat::jsonl,
                 "new-mibs"},
        LineCase{"ExportFormatUnknown",
                 {"--export", "xml"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown export format 'xml', csv or jsonl")},
        LineCase{"ExportFormatMissing",
                 {"--export"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--export' needs a value")},
        LineCase{"ExportAndCheck",
                 {"--export", "csv", "--check-mibs"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("options '--export' and '--check-mibs' cannot be combined")},
        LineCase{"ExportTwice",
                 {"--export", "csv", "--export", "csv"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--export' is given twice")},
        LineCase{"MibsWithoutExport",
                 {"--check-mibs", "--mibs", "m"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--mibs' works only with --export")},
        LineCase{"MibsTwice",
                 {"--export", "csv", "--mibs", "a", "--mibs=b"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("option '--mibs' is given twice")},
        LineCase{"ExportTwoFiles",
                 {"--export", "csv", "a", "b"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument 'b'")},
        // A mistake before --help is told, not covered up by the help text.
        LineCase{"NonsenseBeforeHelp",
                 {"--bogus", "--help"},
                 ProgramMode::receive,
                 None(),
                 None(),
                 Complaint("unknown argument '--bogus'")}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The Windows service program knows three more modes and names itself in its complaints; the
// Linux program does not know them at all.
TEST(ServiceCommandLine, ModesKnownOnlyToTheServiceProgram) {
  const CommandLineRules service{"vextral-service", true};
  const std::string tryHelp = kTryHelp;
  const struct {
    std::vector<std::string_view> arguments;
    ProgramMode mode;
    std::optional<std::string> dataDir;
    std::string error;
  } cases[] = {
      {{"--install-service"}, ProgramMode::installService, None(), ""},
      {{"--data-dir", "D:\\traps", "--install-service"},
       ProgramMode::installService,
       "D:\\traps",
       ""},
      {{"--uninstall-service"}, ProgramMode::uninstallService, None(), ""},
      {{"--service", "--data-dir=C:\\v"}, ProgramMode::service, "C:\\v", ""},
      {{"--service", "--install-service"},
       ProgramMode::receive,
       None(),
       "vextral-service: options '--service' and '--install-service' cannot be combined" + tryHelp},
      {{"--install-service", "x"},
       ProgramMode::receive,
       None(),
       "vextral-service: unknown argument 'x'" + tryHelp},
      {{"--bogus"},
       ProgramMode::receive,
       None(),
       "vextral-service: unknown argument '--bogus'" + tryHelp},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, service);
    EXPECT_EQ(line.error, c.error) << c.arguments[0];
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.mode, c.mode) << c.arguments[0];
    EXPECT_EQ(line.dataDir, c.dataDir) << c.arguments[0];
  }
  for (const char* option : {"--install-service", "--uninstall-service", "--service"}) {
    EXPECT_EQ(ParseCommandLine({option}).error,
              Complaint("unknown argument '" + std::string(option) + "'"));
  }
}

}  // namespace
}  // namespace vx
