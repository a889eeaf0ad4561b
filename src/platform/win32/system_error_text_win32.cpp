#include "platform/win32/system_error_text.h"

#include "platform/win32/unique_win32_handle.h"

namespace vx::platform {

std::wstring SystemErrorText(DWORD code) {
  wchar_t* allocated = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&allocated), 0, nullptr);
  const UniqueLocalMemory<wchar_t*> text(allocated);
  std::wstring message =
      length != 0 ? std::wstring(text.get(), length) : L"error " + std::to_wstring(code);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace vx::platform
