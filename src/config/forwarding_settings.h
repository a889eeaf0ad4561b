// Where, if anywhere, received traps are forwarded; kept in config.xml between runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vx {

// Where traps go until config.xml or the user names another target; a port outside 1..65535
// falls back to the default port.
inline constexpr std::wstring_view kDefaultForwardingIp = L"127.0.0.1";
inline constexpr int32_t kDefaultForwardingPort = 162;

extern std::atomic<bool> forwardingEnabled;
// Written only on the GUI thread; replaced, and copied off that thread, under
// ForwardingSettingsLock so that a reader gets both values of one save.
extern std::wstring forwardingIp;
extern int32_t forwardingPort;
extern std::mutex ForwardingSettingsLock;

struct ForwardingTarget {
  std::wstring ip;
  int32_t port = 0;
};

// Replaces address and port together under the lock.
void SetForwardingTarget(std::wstring ip, int32_t port);
// A copy of both under the lock, for threads other than the GUI thread.
ForwardingTarget CopyForwardingTarget();
// The same copy into a target whose storage is reused.
void CopyForwardingTarget(ForwardingTarget& into);

// The text between the first "<tag>" and the first "</tag>", or defaultText.
std::wstring ExtractTagText(std::wstring_view text, std::wstring_view tagName,
                            std::wstring_view defaultText);
// A port as the user or the file gives it: _wtoi rules, then the default port unless within
// 1..65535.
int32_t PortOrDefault(std::wstring_view text);
// The five-line file for the current settings.
std::wstring ComposeConfigText();

// Where LoadConfig and SaveConfig find config.xml; set once at start-up.
void SetConfigPath(std::wstring path);
void LoadConfig();
void SaveConfig();

}  // namespace vx
