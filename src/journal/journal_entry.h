// A trap's journal entry as SNMP.txt stores it, composed straight into the bytes of an append:
// the same bytes as the write rule (files/file_encoding.h) gives for the entry's text, without
// that text in between. The layout is in journal_format.h.
#pragma once
#include <string>
#include <string_view>

#include "snmp/trap_decoder.h"

namespace vx {

// The whole entry appended to out: the header line of timestamp and sender, the varbind block
// of the list's first `count` records (or the "not decoded" line), then the empty line.
void AppendStoredEntry(std::wstring_view timestamp, std::wstring_view sender,
                       const VarbindList& list, bool decoded, std::string& out);

// The varbind block alone appended to out: one "---> [N] ..." line per record when decoded,
// else the single line "DECODED VARBINDS: (not decoded)".
void AppendStoredVarbindBlock(const VarbindList& list, bool decoded, std::string& out);

}  // namespace vx
