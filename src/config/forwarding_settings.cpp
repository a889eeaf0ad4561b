#include "config/forwarding_settings.h"

#include "common/decimal.h"
#include "files/text_files.h"

namespace vx {

std::atomic<bool> forwardingEnabled{false};
std::wstring forwardingIp{kDefaultForwardingIp};
int32_t forwardingPort = kDefaultForwardingPort;
std::mutex ForwardingSettingsLock;

void SetForwardingTarget(std::wstring ip, int32_t port) {
  std::lock_guard<std::mutex> hold(ForwardingSettingsLock);
  forwardingIp = std::move(ip);
  forwardingPort = port;
}

ForwardingTarget CopyForwardingTarget() {
  ForwardingTarget target;
  CopyForwardingTarget(target);
  return target;
}

void CopyForwardingTarget(ForwardingTarget& into) {
  std::lock_guard<std::mutex> hold(ForwardingSettingsLock);
  into.ip.assign(forwardingIp);
  into.port = forwardingPort;
}

std::wstring ExtractTagText(std::wstring_view text, std::wstring_view tagName,
                            std::wstring_view defaultText) {
  const std::wstring open = L"<" + std::wstring(tagName) + L">";
  const std::wstring close = L"</" + std::wstring(tagName) + L">";
  const size_t i = text.find(open);
  const size_t j = text.find(close);
  if (i == std::wstring_view::npos || j == std::wstring_view::npos || j <= i) {
    return std::wstring(defaultText);
  }
  const size_t start = i + open.size();
  // Only a tag name that overlaps itself could put the closing tag inside the opening one.
  if (j < start) return std::wstring(defaultText);
  return std::wstring(text.substr(start, j - start));
}

int32_t PortOrDefault(std::wstring_view text) {
  const int32_t port = WtoiRules(text);
  return port < 1 || port > 65535 ? kDefaultForwardingPort : port;
}

std::wstring ComposeConfigText() {
  std::wstring text = L"<config>\r\n";
  text += L"  <forwardingEnabled>";
  text += forwardingEnabled.load() ? L"1" : L"0";
  text += L"</forwardingEnabled>\r\n";
  text += L"  <forwardingIp>" + forwardingIp + L"</forwardingIp>\r\n";
  text += L"  <forwardingPort>" + std::to_wstring(forwardingPort) + L"</forwardingPort>\r\n";
  text += L"</config>\r\n";
  return text;
}

namespace {
std::wstring configPath;
}  // namespace

void SetConfigPath(std::wstring path) { configPath = std::move(path); }

void LoadConfig() {
  const std::wstring text = ReadTextFile(configPath);
  if (text.empty()) {
    LogEvent(L"No config.xml found (or empty). Using defaults.");
    return;
  }
  forwardingEnabled.store(ExtractTagText(text, L"forwardingEnabled", L"0") == L"1");
  std::wstring ip = ExtractTagText(text, L"forwardingIp", kDefaultForwardingIp);
  {
    std::lock_guard<std::mutex> hold(ForwardingSettingsLock);
    forwardingIp = std::move(ip);
  }
  // A missing tag reads as no digits, which PortOrDefault turns into the default port.
  const int32_t port = PortOrDefault(ExtractTagText(text, L"forwardingPort", L""));
  {
    std::lock_guard<std::mutex> hold(ForwardingSettingsLock);
    forwardingPort = port;
  }
  LogEvent(L"Config loaded.");
}

void SaveConfig() {
  if (!ReplaceTextFile(configPath, ComposeConfigText())) return;
  LogEvent(L"Config saved.");
}

}  // namespace vx
