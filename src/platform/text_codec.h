// Byte <-> wide text conversions that the files and the MIB reader rely on.
#pragma once
#include <string>
#include <string_view>

namespace vx::platform {

// Strict UTF-8: any invalid sequence (overlong forms, surrogates, values past U+10FFFF, cut-off
// sequences) fails the whole decoding. Empty input also fails, as it does for Windows' decoder.
bool DecodeUtf8Strict(std::string_view bytes, std::wstring& out);
// The ANSI code page: the system's own on Windows, Windows-1252 elsewhere. Never fails on a
// non-empty input; every byte becomes one character.
std::wstring DecodeAnsi(std::string_view bytes);
// Wide text to the ANSI code page (unrepresentable characters become '?').
std::string EncodeAnsi(std::wstring_view text);
// Wide text to UTF-8 and back, for paths and messages to the console.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8Lenient(std::string_view bytes);

}  // namespace vx::platform
