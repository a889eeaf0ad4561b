// How text becomes bytes on disk and back; the same bytes from both builds.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// Write rule: U+0000..U+00FF as one byte of the same value, every LF as CR LF. A character
// above U+00FF (a surrogate pair counts as one) is stored as '?', so the line stays whole.
std::string EncodeFileText(std::wstring_view text);
// The same bytes appended to `bytes`.
void AppendFileBytes(std::wstring_view text, std::string& bytes);
// Text read: each byte as the character of the same value, CR LF as LF, end at the first 0x1A.
std::wstring DecodeFileText(std::string_view bytes);
// Each byte as the character of the same value, nothing dropped or joined, into text (its
// storage reused): how a line of the journal, whose line end is already off, reads back.
void AssignFileBytes(std::string_view bytes, std::wstring& text);
// Tail read: strict UTF-8 when the whole chunk is valid, otherwise the ANSI code page.
std::wstring DecodeTailBytes(std::string_view bytes);

}  // namespace vx
