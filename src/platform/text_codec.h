// Byte <-> wide text conversions that the files and the MIB reader rely on.
#pragma once
#include <string>
#include <string_view>

namespace vx::platform {

// Strict UTF-8: any invalid sequence (overlong forms, surrogates, values past U+10FFFF, cut-off
// sequences) fails the whole decoding. Empty input also fails, as it does for Windows' decoder.
bool DecodeUtf8Strict(std::string_view bytes, std::wstring& out);
// Whether DecodeUtf8Strict would succeed, without decoding.
bool IsStrictUtf8(std::string_view bytes);
// The ANSI code page: the system's own on Windows, Windows-1252 elsewhere. Never fails on a
// non-empty input; every byte becomes one character.
std::wstring DecodeAnsi(std::string_view bytes);
// Wide text to the ANSI code page (unrepresentable characters become '?').
std::string EncodeAnsi(std::wstring_view text);
// Text of unknown encoding (a MIB file, the tail of a log): strict UTF-8 when the whole input
// is valid, otherwise the ANSI code page; "" for no bytes. A byte-order mark stays as U+FEFF.
std::wstring DecodeUtf8OrAnsi(std::string_view bytes);
// Wide text to UTF-8, for messages to the console.
std::string ToUtf8(std::wstring_view text);

#ifndef _WIN32
// A POSIX path is bytes; it converts to wide text and back without loss, so that a name the
// system gave names the same file again: valid UTF-8 as its characters, each other byte as the
// code point U+DC80 + byte (the "surrogateescape" form). A character that no byte sequence
// gives (another lone surrogate) becomes U+FFFD's bytes.
std::string PathBytes(std::wstring_view path);
std::wstring PathFromBytes(std::string_view bytes);
#endif
// A path from the command line, whose arguments the entry holds as bytes (POSIX: the system's
// own; Windows: UTF-8 of its wide arguments), and a path as bytes for the console.
std::wstring PathFromArgument(std::string_view bytes);
std::string PathForConsole(std::wstring_view path);
// A path as a person reads it: on POSIX each byte that was not UTF-8 shows as its ANSI
// code-page character; on Windows the path as it is.
std::wstring DisplayPath(std::wstring_view path);

}  // namespace vx::platform
