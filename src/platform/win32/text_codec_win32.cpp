#include <windows.h>

#include <climits>

#include "platform/text_codec.h"

namespace vx::platform {
namespace {

bool Decode(UINT codePage, DWORD flags, std::string_view bytes, std::wstring& out) {
  out.clear();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  out.resize(static_cast<size_t>(length));
  MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), length);
  return true;
}

std::string Encode(UINT codePage, std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace

bool DecodeUtf8Strict(std::string_view bytes, std::wstring& out) {
  return Decode(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, out);
}

bool IsStrictUtf8(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::wstring DecodeAnsi(std::string_view bytes) {
  std::wstring out;
  Decode(CP_ACP, 0, bytes, out);
  return out;
}

std::string EncodeAnsi(std::wstring_view text) { return Encode(CP_ACP, text); }

std::string ToUtf8(std::wstring_view text) { return Encode(CP_UTF8, text); }

std::wstring PathFromArgument(std::string_view bytes) {
  std::wstring path;
  return Decode(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, path) ? path : DecodeAnsi(bytes);
}

std::string PathForConsole(std::wstring_view path) { return ToUtf8(path); }

std::wstring DisplayPath(std::wstring_view path) { return std::wstring(path); }

}  // namespace vx::platform
