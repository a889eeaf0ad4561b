#include <gtest/gtest.h>

#include "common/decimal.h"
#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "test_support.h"

namespace vx {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class ConfigTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    forwardingEnabled = false;
    SetForwardingTarget(L"127.0.0.1", 162);
  }
  // The message part of the last event-log line.
  std::string LastLogMessage() {
    const std::string log = ReadBytes(Path(AppPaths.logPath));
    if (log.size() < 3) return "";
    const size_t start = log.rfind('\n', log.size() - 2);
    const std::string line = log.substr(start == std::string::npos ? 0 : start + 1);
    return line.substr(25, line.size() - 25 - 3);
  }
};

struct LoadCase {
  const char* name;
  bool fileExists;
  std::string content;
  bool enabled;
  std::wstring ip;
  int32_t port;
  const char* logMessage;
};

class LoadConfigCases : public ConfigTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadConfigCases, LoadsValuesAndLogs) {
  const LoadCase& c = GetParam();
  if (c.fileExists) WriteBytes(Path(AppPaths.configPath), c.content);
  LoadConfig();
  EXPECT_EQ(forwardingEnabled.load(), c.enabled);
  EXPECT_EQ(forwardingIp, c.ip);
  EXPECT_EQ(forwardingPort, c.port);
  EXPECT_EQ(LastLogMessage(), c.logMessage);
}

constexpr const char* kDefaults = "No config.xml found (or empty). Using defaults.";
constexpr const char* kLoaded = "Config loaded.";
std::string PortFile(const std::string& port) {
  return "<forwardingPort>" + port + "</forwardingPort>";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadConfigCases,
    ::testing::Values(
        LoadCase{"Missing", false, "", false, L"127.0.0.1", 162, kDefaults},
        LoadCase{"Empty", true, "", false, L"127.0.0.1", 162, kDefaults},
        LoadCase{"OnlyPort514", true, PortFile("514"), false, L"127.0.0.1", 514, kLoaded},
        LoadCase{"Port65535", true, PortFile("65535"), false, L"127.0.0.1", 65535, kLoaded},
        LoadCase{"Port65536", true, PortFile("65536"), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"Port0", true, PortFile("0"), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"PortMinus1", true, PortFile("-1"), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"PortEmpty", true, PortFile(""), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"PortLetters", true, PortFile("abc"), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"PortSpace99x", true, PortFile(" 99x"), false, L"127.0.0.1", 99, kLoaded},
        // Non-ASCII white space before the number, as its byte is stored (one per character):
        // a no-break space (octal 240), and next line (205), which the system's class holds too.
        LoadCase{"PortNoBreakSpace", true, PortFile("\240514"), false, L"127.0.0.1", 514, kLoaded},
        LoadCase{"PortNextLine", true, PortFile("\205\240514"), false, L"127.0.0.1", 514, kLoaded},
        LoadCase{"PortHuge", true, PortFile("99999999999"), false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"Enabled1", true, "<forwardingEnabled>1</forwardingEnabled>", true, L"127.0.0.1",
                 162, kLoaded},
        LoadCase{"EnabledTrue", true, "<forwardingEnabled>true</forwardingEnabled>", false,
                 L"127.0.0.1", 162, kLoaded},
        LoadCase{"EnabledSpaced1", true, "<forwardingEnabled> 1 </forwardingEnabled>", false,
                 L"127.0.0.1", 162, kLoaded},
        LoadCase{"Enabled01", true, "<forwardingEnabled>01</forwardingEnabled>", false,
                 L"127.0.0.1", 162, kLoaded},
        LoadCase{"EmptyIp", true, "<forwardingIp></forwardingIp>", false, L"", 162, kLoaded},
        LoadCase{"IpKeptUntrimmed", true, "<forwardingIp> 10.0.0.1 </forwardingIp>", false,
                 L" 10.0.0.1 ", 162, kLoaded},
        LoadCase{"CloseBeforeOpen", true, "</forwardingPort><forwardingPort>514</forwardingPort>",
                 false, L"127.0.0.1", 162, kLoaded},
        LoadCase{"WrongCaseTag", true, "<ForwardingPort>514</ForwardingPort>", false, L"127.0.0.1",
                 162, kLoaded},
        LoadCase{"FirstOccurrenceWinsEvenInComment", true,
                 "<!-- <forwardingPort>1000</forwardingPort> -->"
                 "<forwardingPort>2000</forwardingPort>",
                 false, L"127.0.0.1", 1000, kLoaded},
        LoadCase{"FullFile", true,
                 "<config>\r\r\n  <forwardingEnabled>1</forwardingEnabled>\r\r\n"
                 "  <forwardingIp>192.0.2.20</forwardingIp>\r\r\n"
                 "  <forwardingPort>10162</forwardingPort>\r\r\n</config>\r\r\n",
                 true, L"192.0.2.20", 10162, kLoaded}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, SaveWritesTheExactFiveLines) {
  SaveConfig();
  EXPECT_EQ(ReadBytes(Path(AppPaths.configPath)),
            "<config>\r\r\n"
            "  <forwardingEnabled>0</forwardingEnabled>\r\r\n"
            "  <forwardingIp>127.0.0.1</forwardingIp>\r\r\n"
            "  <forwardingPort>162</forwardingPort>\r\r\n"
            "</config>\r\r\n");
  EXPECT_EQ(LastLogMessage(), "Config saved.");
}

struct RoundTrip {
  bool enabled;
  std::wstring ip;
  int32_t port;
};

class SaveThenLoad : public ConfigTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SaveThenLoad, GivesTheSameValues) {
  forwardingEnabled = GetParam().enabled;
  SetForwardingTarget(GetParam().ip, GetParam().port);
  SaveConfig();
  forwardingEnabled = !GetParam().enabled;
  SetForwardingTarget(L"x", 1);
  LoadConfig();
  EXPECT_EQ(forwardingEnabled.load(), GetParam().enabled);
  EXPECT_EQ(forwardingIp, GetParam().ip);
  EXPECT_EQ(forwardingPort, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Values, SaveThenLoad,
                         ::testing::Values(RoundTrip{true, L"192.0.2.20", 162},
                                           RoundTrip{false, L"10.1.2.3", 1},
                                           RoundTrip{true, L"a<b&c", 65535},
                                           RoundTrip{true, L"  spaced  ", 514},
                                           RoundTrip{false, L"host\u00e9", 2000}));

TEST_F(ConfigTest, UnwritableConfigSavesAndLogsNothing) {
  std::filesystem::create_directory(Path(AppPaths.configPath));  // a folder in its place
  SaveConfig();
  EXPECT_EQ(ReadBytes(Path(AppPaths.logPath)), "");
}

struct NumberCase {
  const wchar_t* text;
  int32_t value;
};

class WtoiCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WtoiCases, FollowsTheRuntimeRules) {
  EXPECT_EQ(WtoiRules(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, WtoiCases,
    ::testing::Values(NumberCase{L"42", 42}, NumberCase{L"  \t+7x", 7}, NumberCase{L"-15", -15},
                      NumberCase{L"", 0}, NumberCase{L"abc", 0}, NumberCase{L"- 5", 0},
                      NumberCase{L"2147483647", 2147483647}, NumberCase{L"2147483648", 2147483647},
                      NumberCase{L"-2147483648", -2147483647 - 1},
                      NumberCase{L"-99999999999999999999", -2147483647 - 1},
                      NumberCase{L"000123", 123}, NumberCase{L"\u00a0\u2003 +8", 8}));

// Every listed space is skipped before the number; characters that look like space or once
// were classed so (U+180E, U+200B), and the C0 separators U+001C..U+001F, are not.
TEST(WideSpace, IsTheRuntimesSet) {
  for (const char32_t space : kWideSpaces) {
    const std::wstring text = std::wstring(1, static_cast<wchar_t>(space)) + L"7";
    EXPECT_EQ(WtoiRules(text), 7) << std::hex << static_cast<uint32_t>(space);
  }
  for (const wchar_t other : {L'\0', L'\x1C', L'\x1F', L'\x84', L'\xA1', L'\u180E', L'\u200B',
                              L'\u2060', L'\u3001', L'\uFEFF'}) {
    EXPECT_FALSE(IsWideSpace(other)) << std::hex << static_cast<uint32_t>(other);
    EXPECT_EQ(WtoiRules(std::wstring(1, other) + L"7"), 0)
        << std::hex << static_cast<uint32_t>(other);
  }
}

}  // namespace
}  // namespace vx
