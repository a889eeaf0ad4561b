#include "mib/mib_parser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/decimal.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// The scanner runs on decoded wide text, or straight on the bytes of a pure ASCII file (the
// usual MIB file), which decode to the same characters: every mark it looks for is ASCII.
template <typename Char>
using View = std::basic_string_view<Char>;

constexpr size_t kNone = std::string_view::npos;

constexpr std::string_view kCommentMark = "--";
constexpr std::string_view kAssignMark = "::=";

// The first line of every definition that assigns an OID holds one of these; the line's leading
// value name is then the name of that definition.
constexpr std::array<std::string_view, 9> kNamingKeywords = {
    "OBJECT IDENTIFIER", "OBJECT-TYPE",        "MODULE-IDENTITY",
    "NOTIFICATION-TYPE", "OBJECT-IDENTITY",    "OBJECT-GROUP",
    "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES"};

template <typename Char>
bool IsSpace(Char c) {
  return IsWideSpace(static_cast<wchar_t>(c));
}

template <typename Char>
bool StartsWith(View<Char> text, std::string_view mark) {
  if (text.size() < mark.size()) return false;
  for (size_t i = 0; i < mark.size(); ++i) {
    if (text[i] != static_cast<Char>(mark[i])) return false;
  }
  return true;
}

template <typename Char>
bool EndsWith(View<Char> text, std::string_view mark) {
  return text.size() >= mark.size() && StartsWith(text.substr(text.size() - mark.size()), mark);
}

template <typename Char>
size_t Find(View<Char> text, std::string_view mark) {
  const Char first = static_cast<Char>(mark.front());
  for (size_t at = text.find(first); at != kNone; at = text.find(first, at + 1)) {
    if (StartsWith(text.substr(at), mark)) return at;
  }
  return kNone;
}

template <typename Char>
bool Contains(View<Char> text, std::string_view mark) {
  return Find(text, mark) != kNone;
}

template <typename Char>
View<Char> Trim(View<Char> text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

template <typename Char>
View<Char> CutCommentAndTrim(View<Char> line) {
  return Trim(line.substr(0, Find(line, kCommentMark)));
}

template <typename Char>
bool IsIdentifierChar(Char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_';
}

template <typename Char>
bool IsUpper(Char c) {
  return c >= 'A' && c <= 'Z';
}

template <typename Char>
View<Char> LeadingWord(View<Char> line) {
  size_t end = 0;
  while (end < line.size() && IsIdentifierChar(line[end])) ++end;
  return line.substr(0, end);
}

// One pass over the line: every keyword starts with one of A, M, N, O, which are rare in the
// text of a MIB, so only those positions are compared.
template <typename Char>
bool HasNamingKeyword(View<Char> line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const Char c = line[i];
    if (c != 'O' && c != 'M' && c != 'N' && c != 'A') continue;
    for (std::string_view keyword : kNamingKeywords) {
      if (static_cast<Char>(keyword.front()) == c && StartsWith(line.substr(i), keyword)) {
        return true;
      }
    }
  }
  return false;
}

template <typename Char>
bool StartsWithNamingKeyword(View<Char> line) {
  return std::any_of(kNamingKeywords.begin(), kNamingKeywords.end(),
                     [&](std::string_view keyword) { return StartsWith(line, keyword); });
}

template <typename Char>
bool IsValueName(View<Char> word) {
  return !word.empty() && word.front() >= 'a' && word.front() <= 'z';
}

// "Name ::= ...": an ASN.1 type (type names start upper-case, value names lower-case).
template <typename Char>
bool IsTypeAssignment(View<Char> line, View<Char> leadingWord) {
  if (leadingWord.empty() || !IsUpper(leadingWord.front())) return false;
  return StartsWith(Trim(line.substr(leadingWord.size())), kAssignMark);
}

// The file's lines, split at LF; a final LF makes no extra empty line.
template <typename Char>
struct LineReader {
  View<Char> text;
  size_t pos = 0;

  bool Next(View<Char>& line) {
    if (pos >= text.size()) return false;
    const size_t end = text.find(static_cast<Char>('\n'), pos);
    if (end == kNone) {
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
  std::optional<View<Char>> PeekContent(size_t& after) const {
    LineReader ahead = *this;
    View<Char> raw;
    while (ahead.Next(raw)) {
      const View<Char> line = CutCommentAndTrim(raw);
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
template <typename Char>
void CollectToClosingBrace(LineReader<Char>& reader, std::basic_string<Char>& block) {
  size_t searchFrom = 0;
  View<Char> raw;
  while (block.find(static_cast<Char>('}'), searchFrom) == kNone && reader.Next(raw)) {
    searchFrom = block.size();
    block += static_cast<Char>(' ');
    block += CutCommentAndTrim(raw);
  }
}

// Consumes the body of a type assignment so that its lines (SEQUENCE members, named numbers)
// are not scanned as definitions. The type may start on the next line ("Foo ::=" then
// "SEQUENCE {") and its brace may open on the line after that.
template <typename Char>
void SkipTypeBody(LineReader<Char>& reader, View<Char> firstLine,
                  std::basic_string<Char>& scratch) {
  scratch.assign(firstLine);
  size_t after = 0;
  if (EndsWith(View<Char>(scratch), kAssignMark)) {
    const auto next = reader.PeekContent(after);
    if (next && IsUpper(next->front())) {
      scratch += static_cast<Char>(' ');
      scratch += *next;
      reader.pos = after;
    }
  }
  if (scratch.find(static_cast<Char>('{')) == kNone) {
    const auto next = reader.PeekContent(after);
    if (!next || next->front() != static_cast<Char>('{')) return;
    scratch += static_cast<Char>(' ');
    scratch += *next;
    reader.pos = after;
  }
  CollectToClosingBrace(reader, scratch);
}

// The trimmed text strictly between the first "{" and the first "}", if they come in order.
std::optional<std::wstring_view> BracedValue(std::wstring_view text) {
  const size_t open = text.find(L'{');
  const size_t close = text.find(L'}');
  if (open == kNone || close == kNone || close < open) return std::nullopt;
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
  return std::all_of(word.begin(), word.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void RecordDefinition(const std::wstring& name, std::wstring_view definitionText) {
  std::wstring parent;
  int32_t arc = -1;
  if (ParseBraceReference(definitionText, parent, arc)) {
    StorePendingDefinition(name, MibDefinition{std::move(parent), arc, true});
    return;
  }
  const std::wstring oid = ParseBraceOid(definitionText);
  if (!oid.empty()) RecordResolvedName(name, oid);
}

template <typename Char>
void ScanText(View<Char> text) {
  std::wstring currentName;
  std::basic_string<Char> definitionText;
  std::wstring wideDefinition;
  // The previous line when it held nothing but a value name: the name of a definition
  // written as "fooBar" on one line and "OBJECT IDENTIFIER ::= { foo 1 }" on the next.
  View<Char> loneName;
  LineReader<Char> reader{text};
  View<Char> raw;
  while (reader.Next(raw)) {
    const View<Char> line = CutCommentAndTrim(raw);
    if (line.empty()) continue;
    const View<Char> leadingWord = LeadingWord(line);
    const View<Char> nameAbove = loneName;
    loneName = IsValueName(leadingWord) && leadingWord.size() == line.size() ? leadingWord
                                                                             : View<Char>();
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
      if (HasNamingKeyword(line)) currentName.assign(leadingWord.begin(), leadingWord.end());
    } else if (!nameAbove.empty() && StartsWithNamingKeyword(line)) {
      // "fooBar" alone on the line above names this definition.
      currentName.assign(nameAbove.begin(), nameAbove.end());
    }
    if (Contains(line, kAssignMark) && line.find(static_cast<Char>('{')) != kNone) {
      definitionText.assign(line);
      CollectToClosingBrace(reader, definitionText);
      if (!currentName.empty()) {
        wideDefinition.assign(definitionText.begin(), definitionText.end());
        RecordDefinition(currentName, wideDefinition);
      }
      definitionText.clear();
    }
  }
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::wstring ReadMibText(const std::wstring& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return L"";
  return DecodeMibBytes(bytes);
}

std::wstring DecodeMibBytes(std::string_view bytes) {
  // Plain ASCII decodes alike either way: widen it in one go.
  if (IsAscii(bytes)) return std::wstring(bytes.begin(), bytes.end());
  std::wstring text;
  if (platform::DecodeUtf8Strict(bytes, text)) return text;
  return platform::DecodeAnsi(bytes);
}

void ParseMibFile(const std::wstring& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes)) ParseMibBytes(bytes);
}

void ParseMibBytes(std::string_view bytes) {
  if (IsAscii(bytes)) {
    ScanText(bytes);
  } else {
    ParseMibText(DecodeMibBytes(bytes));
  }
}

void ParseMibText(std::wstring_view text) { ScanText(text); }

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
  if (open != kNone && close != kNone && close >= open + 2) {
    arcs.push_back(WtoiRules(word.substr(open + 1, close - open - 1)));
  } else if (AllAsciiDigits(word)) {
    arcs.push_back(WtoiRules(word));
  } else if (arcs.empty()) {
    const std::wstring oid = ResolveNameToOid(std::wstring(word));
    if (!oid.empty()) arcs = SplitOid(oid);
  }
}

}  // namespace vx
