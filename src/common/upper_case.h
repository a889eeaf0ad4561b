// Upper-casing of single characters, as Windows does it for searches that ignore case.
#pragma once

namespace vx {

// The capital of a small letter of the basic multilingual plane, as Windows' upper-casing table
// gives it (CharUpperW, CompareStringOrdinal with ignoreCase): a letter whose capital has it as
// its own small letter. Every other character, the Linux build's characters past U+FFFF among
// them (Windows sees those as two surrogates, which have no case), is returned unchanged, so
// that both builds fold the same text alike. One character to one: "ß" stays "ß".
wchar_t UpperCaseChar(wchar_t c);

}  // namespace vx
