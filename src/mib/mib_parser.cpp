#include "mib/mib_parser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/decimal.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

constexpr std::wstring_view kCommentMark = L"--";
constexpr std::wstring_view kAssignMark = L"::=";

// The first line of every definition that assigns an OID holds one of these; the line's leading
// value name is then the name of that definition.
constexpr std::array<std::wstring_view, 9> kNamingKeywords = {
    L"OBJECT IDENTIFIER", L"OBJECT-TYPE",        L"MODULE-IDENTITY",
    L"NOTIFICATION-TYPE", L"OBJECT-IDENTITY",    L"OBJECT-GROUP",
    L"NOTIFICATION-GROUP", L"MODULE-COMPLIANCE", L"AGENT-CAPABILITIES"};

bool Contains(std::wstring_view text, std::wstring_view part) {
  return text.find(part) != std::wstring_view::npos;
}

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsWideSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWideSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring_view CutCommentAndTrim(std::wstring_view line) {
  return Trim(line.substr(0, line.find(kCommentMark)));
}

bool IsIdentifierChar(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         c == L'-' || c == L'_';
}

bool IsUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }

std::wstring_view LeadingWord(std::wstring_view line) {
  size_t end = 0;
  while (end < line.size() && IsIdentifierChar(line[end])) ++end;
  return line.substr(0, end);
}

// One pass over the line: every keyword starts with one of A, M, N, O, which are rare in the
// text of a MIB, so only those positions are compared.
bool HasNamingKeyword(std::wstring_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const wchar_t c = line[i];
    if (c != L'O' && c != L'M' && c != L'N' && c != L'A') continue;
    const std::wstring_view rest = line.substr(i);
    for (std::wstring_view keyword : kNamingKeywords) {
      if (keyword.front() == c && rest.starts_with(keyword)) return true;
    }
  }
  return false;
}

bool StartsWithNamingKeyword(std::wstring_view line) {
  for (std::wstring_view keyword : kNamingKeywords) {
    if (line.starts_with(keyword)) return true;
  }
  return false;
}

bool IsValueName(std::wstring_view word) { return !word.empty() && IsLower(word.front()); }

// "Name ::= ...": an ASN.1 type (type names start upper-case, value names lower-case).
bool IsTypeAssignment(std::wstring_view line, std::wstring_view leadingWord) {
  if (leadingWord.empty() || !IsUpper(leadingWord.front())) return false;
  return Trim(line.substr(leadingWord.size())).starts_with(kAssignMark);
}

// The file's lines, split at LF; a final LF makes no extra empty line.
struct LineReader {
  std::wstring_view text;
  size_t pos = 0;

  bool Next(std::wstring_view& line) {
    if (pos >= text.size()) return false;
    const size_t end = text.find(L'\n', pos);
    if (end == std::wstring_view::npos) {
      line = text.substr(pos);
      pos = text.size();
    } else {
      line = text.substr(pos, end - pos);
      pos = end + 1;
    }
    return true;
  }

  // The next line that holds something after the comment cut, without consuming it; the
  // position just past it goes to `after`.
  std::optional<std::wstring_view> PeekContent(size_t& after) const {
    LineReader ahead = *this;
    std::wstring_view raw;
    while (ahead.Next(raw)) {
      const std::wstring_view line = CutCommentAndTrim(raw);
      if (!line.empty()) {
        after = ahead.pos;
        return line;
      }
    }
    return std::nullopt;
  }
};

// Appends the following lines (comment cut, trimmed, joined by one space) until the text holds
// "}" or the file ends. Only the newly appended part is searched, so an unclosed brace costs
// one pass over the rest of the file.
void CollectToClosingBrace(LineReader& reader, std::wstring& block) {
  size_t searchFrom = 0;
  std::wstring_view raw;
  while (block.find(L'}', searchFrom) == std::wstring::npos && reader.Next(raw)) {
    searchFrom = block.size();
    block += L' ';
    block += CutCommentAndTrim(raw);
  }
}

// Consumes the body of a type assignment so that its lines (SEQUENCE members, named numbers)
// are not scanned as definitions. The type may start on the next line ("Foo ::=" then
// "SEQUENCE {") and its brace may open on the line after that.
void SkipTypeBody(LineReader& reader, std::wstring_view firstLine, std::wstring& scratch) {
  scratch.assign(firstLine);
  size_t after = 0;
  if (scratch.ends_with(kAssignMark)) {
    const auto next = reader.PeekContent(after);
    if (next && !next->empty() && IsUpper(next->front())) {
      scratch += L' ';
      scratch += *next;
      reader.pos = after;
    }
  }
  if (!Contains(scratch, L"{")) {
    const auto next = reader.PeekContent(after);
    if (!next || !next->starts_with(L'{')) return;
    scratch += L' ';
    scratch += *next;
    reader.pos = after;
  }
  CollectToClosingBrace(reader, scratch);
}

// The trimmed text strictly between the first "{" and the first "}", if they come in order.
std::optional<std::wstring_view> BracedValue(std::wstring_view text) {
  const size_t open = text.find(L'{');
  const size_t close = text.find(L'}');
  if (open == std::wstring_view::npos || close == std::wstring_view::npos || close < open) {
    return std::nullopt;
  }
  return Trim(text.substr(open + 1, close - open - 1));
}

// Calls visit for each word of text, words being separated by runs of white space.
template <typename Visit>
void ForEachWord(std::wstring_view text, Visit visit) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsWideSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsWideSpace(text[i])) ++i;
    if (i > start) visit(text.substr(start, i - start));
  }
}

bool AllAsciiDigits(std::wstring_view word) {
  for (wchar_t c : word) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

void RecordDefinition(const std::wstring& name, std::wstring_view definitionText) {
  std::wstring parent;
  int32_t arc = -1;
  if (ParseBraceReference(definitionText, parent, arc)) {
    PendingDefinitions[name] = MibDefinition{std::move(parent), arc, true};
    return;
  }
  const std::wstring oid = ParseBraceOid(definitionText);
  if (!oid.empty()) RecordResolvedName(name, oid);
}

}  // namespace

std::wstring ReadMibText(const std::wstring& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return L"";
  return DecodeMibBytes(bytes);
}

std::wstring DecodeMibBytes(std::string_view bytes) {
  // Plain ASCII, the usual MIB file, decodes alike either way: widen it in one go.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::wstring(bytes.begin(), bytes.end());
  std::wstring text;
  if (platform::DecodeUtf8Strict(bytes, text)) return text;
  return platform::DecodeAnsi(bytes);
}

void ParseMibFile(const std::wstring& path) {
  const std::wstring text = ReadMibText(path);
  if (!text.empty()) ParseMibText(text);
}

void ParseMibText(std::wstring_view text) {
  std::wstring currentName;
  std::wstring definitionText;
  // The previous line when it held nothing but a value name: the name of a definition
  // written as "fooBar" on one line and "OBJECT IDENTIFIER ::= { foo 1 }" on the next.
  std::wstring_view loneName;
  LineReader reader{text};
  std::wstring_view raw;
  while (reader.Next(raw)) {
    const std::wstring_view line = CutCommentAndTrim(raw);
    if (line.empty()) continue;
    const std::wstring_view leadingWord = LeadingWord(line);
    const std::wstring_view nameAbove = loneName;
    loneName = IsValueName(leadingWord) && leadingWord.size() == line.size()
                   ? leadingWord
                   : std::wstring_view();
    if (IsTypeAssignment(line, leadingWord)) {
      // A type defines no OID and ends whatever definition came before it.
      SkipTypeBody(reader, line, definitionText);
      definitionText.clear();
      currentName.clear();
      loneName = {};
      continue;
    }
    // Other keyword lines (SYNTAX OBJECT IDENTIFIER, IMPORTS lists, text) keep the name.
    if (IsValueName(leadingWord)) {
      if (HasNamingKeyword(line)) currentName.assign(leadingWord);
    } else if (!nameAbove.empty() && StartsWithNamingKeyword(line)) {
      // "fooBar" alone on the line above names this definition.
      currentName.assign(nameAbove);
    }
    if (Contains(line, kAssignMark) && Contains(line, L"{")) {
      definitionText.assign(line);
      CollectToClosingBrace(reader, definitionText);
      if (!currentName.empty()) RecordDefinition(currentName, definitionText);
      definitionText.clear();
    }
  }
}

bool ParseBraceReference(std::wstring_view text, std::wstring& parent, int32_t& arc) {
  parent.clear();
  arc = -1;
  const auto value = BracedValue(text);
  if (!value) return false;
  std::wstring_view secondToLast;
  std::wstring_view last;
  size_t words = 0;
  ForEachWord(*value, [&](std::wstring_view word) {
    secondToLast = last;
    last = word;
    ++words;
  });
  if (words < 2) return false;
  parent.assign(secondToLast);
  arc = WtoiRules(last);
  return !parent.empty() && arc >= 0;
}

std::wstring ParseBraceOid(std::wstring_view text) {
  const auto value = BracedValue(text);
  if (!value) return L"";
  OidArcs arcs;
  ForEachWord(*value, [&](std::wstring_view word) { AppendBraceWord(word, arcs); });
  if (arcs.size() < 2) return L"";
  return JoinOid(arcs);
}

void AppendBraceWord(std::wstring_view word, OidArcs& arcs) {
  word = Trim(word);
  if (word.empty()) return;
  const size_t open = word.find(L'(');
  const size_t close = word.find(L')');
  if (open != std::wstring_view::npos && close != std::wstring_view::npos && close >= open + 2) {
    arcs.push_back(WtoiRules(word.substr(open + 1, close - open - 1)));
  } else if (AllAsciiDigits(word)) {
    arcs.push_back(WtoiRules(word));
  } else if (arcs.empty()) {
    const std::wstring oid = ResolveNameToOid(std::wstring(word));
    if (!oid.empty()) arcs = SplitOid(oid);
  }
}

}  // namespace vx
