// Paths as std::filesystem takes them, for the few places where it serves both halves.
#pragma once
#include <filesystem>
#include <string>

namespace vx::platform {

// Wide text on Windows; the lossless bytes of text_codec.h on POSIX, never std::filesystem's
// own wide conversion, which goes through the C locale there and throws on any non-ASCII text.
std::filesystem::path FsPath(const std::wstring& path);
std::wstring FromFsPath(const std::filesystem::path& path);

}  // namespace vx::platform
