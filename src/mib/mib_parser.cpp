// Scans one MIB module and records the object identifiers it assigns to names. A line scanner,
// not an SMI compiler: it looks for a few definition keywords and "::=" with a braced value.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "common/decimal.h"
#include "mib/mib.h"
#include "mib/mib_internal.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// The scanner runs on decoded wide text, or straight on the bytes of a pure ASCII file (the
// usual MIB file), which decode to the same characters: every mark it looks for is ASCII.
template <typename Char>
using View = std::basic_string_view<Char>;

constexpr size_t kNone = std::string_view::npos;

// Characters the scanner has looked through, counted per file and added here once the file is
// scanned, so that a test can show that the scan's work grows with its input alone.
uint64_t scanSteps = 0;

constexpr std::string_view kCommentMark = "--";
constexpr std::string_view kAssignMark = "::=";

// The first line of every definition that assigns an OID holds one of these; the line's leading
// value name is then the name of that definition.
constexpr std::array<std::string_view, 9> kNamingKeywords = {
    "OBJECT IDENTIFIER",  "OBJECT-TYPE",       "MODULE-IDENTITY",
    "NOTIFICATION-TYPE",  "OBJECT-IDENTITY",   "OBJECT-GROUP",
    "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES"};

// How the bytes of the file being scanned decode, when they are scanned as bytes: ASCII, UTF-8
// without a white-space character beyond ASCII, or a single-byte ANSI code page. Every mark the
// scanner looks for is ASCII and means the same in each; only white space beyond ASCII and the
// names that reach the tables need the decoding.
enum class ByteText { kAscii, kUtf8, kAnsi };
ByteText byteText = ByteText::kAscii;
// Which bytes are white space: the ASCII ones, and from 0x80 up those that the file's decoding
// makes white space (only a single-byte ANSI code page has such bytes).
std::array<bool, 256> byteSpaces = [] {
  std::array<bool, 256> spaces{};
  for (int b = 0; b < 0x80; ++b)
    spaces[static_cast<size_t>(b)] = IsWideSpace(static_cast<wchar_t>(b));
  return spaces;
}();

bool IsSpace(wchar_t c) { return IsWideSpace(c); }
bool IsSpace(char c) { return byteSpaces[static_cast<unsigned char>(c)]; }

// Eight bytes at a time: every file is asked this first, whole.
bool IsAscii(std::string_view bytes) {
  size_t i = 0;
  uint64_t high = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    high |= word;
  }
  for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & 0x8080808080808080u) == 0;
}

// A word of the file as the tables hold it.
std::wstring_view Widened(std::wstring_view word, std::wstring&) { return word; }
std::wstring_view Widened(std::string_view word, std::wstring& storage) {
  if (byteText == ByteText::kAscii || IsAscii(word)) {
    storage.assign(word.begin(), word.end());
  } else if (byteText == ByteText::kUtf8) {
    platform::DecodeUtf8Strict(word, storage);
  } else {
    storage = platform::DecodeAnsi(word);
  }
  return storage;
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
bool IsIdentifierChar(Char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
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

// Where the first keyword starts, or kNone. One pass over the line: every keyword starts with
// one of A, M, N, O, which are rare in the text of a MIB, so only those positions are compared.
template <typename Char>
size_t FindNamingKeyword(View<Char> line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const Char c = line[i];
    if (c != 'O' && c != 'M' && c != 'N' && c != 'A') continue;
    for (std::string_view keyword : kNamingKeywords) {
      if (static_cast<Char>(keyword.front()) == c && StartsWith(line.substr(i), keyword)) {
        return i;
      }
    }
  }
  return kNone;
}

template <typename Char>
bool HasNamingKeyword(View<Char> line) {
  return FindNamingKeyword(line) != kNone;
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

// The words of SMI's clauses and import lists, which lead lines that may hold a keyword
// ("SYNTAX OBJECT IDENTIFIER", "IMPORTS OBJECT-TYPE ...") but never name a definition.
constexpr std::array<std::string_view, 6> kClauseWords = {"SYNTAX",  "WRITE-SYNTAX", "IMPORTS",
                                                          "EXPORTS", "FROM",         "VARIATION"};

// "AcmeTraps OBJECT IDENTIFIER ::= { acmeMIB 2 }": not valid ASN.1 (a value name starts
// lower-case), but vendors write it, and its value is that definition's, not the one's before.
// The leading word, then a keyword, then "::=" on the one line.
template <typename Char>
bool NamesOneLineDefinition(View<Char> line, View<Char> leadingWord) {
  if (leadingWord.empty() || StartsWithNamingKeyword(line)) return false;
  for (std::string_view word : kClauseWords) {
    if (leadingWord.size() == word.size() && StartsWith(leadingWord, word)) return false;
  }
  const View<Char> rest = line.substr(leadingWord.size());
  const size_t keyword = FindNamingKeyword(rest);
  return keyword != kNone && Contains(rest.substr(keyword), kAssignMark);
}

// "Name ::= ...": an ASN.1 type (type names start upper-case, value names lower-case).
template <typename Char>
bool IsTypeAssignment(View<Char> line, View<Char> leadingWord) {
  if (leadingWord.empty() || !IsUpper(leadingWord.front())) return false;
  return StartsWith(Trim(line.substr(leadingWord.size())), kAssignMark);
}

// The text as the scanner sees it, one line at a time (split at LF; a final LF makes no extra
// empty line), each line trimmed. A comment runs from "--" to the end of its line. A quoted
// string, which may span lines, stands as one quote mark: the text inside it (DESCRIPTION and
// REFERENCE prose, "--", braces, keywords) counts for nothing, and the line that opens it goes
// on after the quote that closes it. A string that is never closed runs to the end of the text.
template <typename Char>
class CodeLines {
 public:
  explicit CodeLines(View<Char> text) : text_(text) {}

  // The next line, possibly empty; false at the end of the text. The view is valid until the
  // next call.
  bool Next(View<Char>& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = LineEnd(pos_);
    visited_ += end - pos_;
    const View<Char> raw = text_.substr(pos_, end - pos_);
    const View<Char> code = raw.substr(0, Find(raw, kCommentMark));
    const size_t quote = code.find(static_cast<Char>('"'));
    if (quote == kNone) {
      line = Trim(code);
      pos_ = end + 1;
      return true;
    }
    // Lines without a string are the rule and are returned in place; this one is joined: the
    // code before each string and its opening quote, then the code after its closing quote.
    joined_.assign(code.substr(0, quote + 1));
    size_t from = pos_ + quote + 1;
    for (;;) {
      const size_t close = text_.find(static_cast<Char>('"'), from);
      if (close == kNone) {
        end = text_.size();
        break;
      }
      if (close >= end) {
        visited_ += LineEnd(close) - end;
        end = LineEnd(close);
      }
      const size_t mark = NextMark(close + 1, end);
      const bool opens = mark < end && text_[mark] == static_cast<Char>('"');
      joined_.append(text_.substr(close + 1, mark - close - (opens ? 0 : 1)));
      if (!opens) break;
      from = mark + 1;
    }
    line = Trim(View<Char>(joined_));
    pos_ = end + 1;
    return true;
  }

  // The next line that holds something, when accept takes it: it is then appended to text
  // after one space. Otherwise nothing is consumed.
  template <typename Accept>
  bool AppendNextIf(std::basic_string<Char>& text, Accept accept) {
    const size_t start = pos_;
    View<Char> line;
    while (Next(line)) {
      if (line.empty()) continue;
      if (!accept(line)) break;
      text += static_cast<Char>(' ');
      text += line;
      return true;
    }
    pos_ = start;
    return false;
  }

  // What the scan has looked through: its lines, and what its callers searched besides.
  void Searched(size_t characters) { visited_ += characters; }
  size_t Visited() const { return visited_; }

 private:
  size_t LineEnd(size_t from) const {
    const size_t end = text_.find(static_cast<Char>('\n'), from);
    return end == kNone ? text_.size() : end;
  }

  // The first quote or comment mark in [from, end), or end. Each character after a closing
  // quote is looked at once, however many strings the line holds.
  size_t NextMark(size_t from, size_t end) const {
    for (size_t i = from; i < end; ++i) {
      const Char c = text_[i];
      if (c == static_cast<Char>('"')) return i;
      if (c == static_cast<Char>('-') && i + 1 < end && text_[i + 1] == static_cast<Char>('-')) {
        return i;
      }
    }
    return end;
  }

  View<Char> text_;
  size_t pos_ = 0;
  std::basic_string<Char> joined_;
  size_t visited_ = 0;
};

// Appends the following lines (joined by one space) until the text holds "}" or the file
// ends. Only the newly appended part is searched, so an unclosed brace costs one pass over the
// rest of the file.
template <typename Char>
void CollectToClosingBrace(CodeLines<Char>& lines, std::basic_string<Char>& block) {
  size_t searchFrom = 0;
  View<Char> line;
  while (block.find(static_cast<Char>('}'), searchFrom) == kNone && lines.Next(line)) {
    lines.Searched(block.size() - searchFrom);
    searchFrom = block.size();
    block += static_cast<Char>(' ');
    block += line;
  }
}

// Consumes the body of a type assignment so that its lines (SEQUENCE members, named numbers)
// are not scanned as definitions. The type may start on the next line ("Foo ::=" then
// "SEQUENCE {") and its brace may open on the line after that.
template <typename Char>
void SkipTypeBody(CodeLines<Char>& lines, View<Char> firstLine, std::basic_string<Char>& scratch) {
  scratch.assign(firstLine);
  if (EndsWith(View<Char>(scratch), kAssignMark)) {
    lines.AppendNextIf(scratch, [](View<Char> next) { return IsUpper(next.front()); });
  }
  if (scratch.find(static_cast<Char>('{')) == kNone &&
      !lines.AppendNextIf(scratch,
                          [](View<Char> next) { return next.front() == static_cast<Char>('{'); })) {
    return;
  }
  CollectToClosingBrace(lines, scratch);
}

// The trimmed text strictly between the first "{" and the first "}", if they come in order.
template <typename Char>
std::optional<View<Char>> BracedValue(View<Char> text) {
  const size_t open = text.find(static_cast<Char>('{'));
  const size_t close = text.find(static_cast<Char>('}'));
  if (open == kNone || close == kNone || close < open) return std::nullopt;
  return Trim(text.substr(open + 1, close - open - 1));
}

// Calls visit for each word of text, words being separated by runs of white space.
template <typename Char, typename Visit>
void ForEachWord(View<Char> text, Visit visit) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) visit(text.substr(start, i - start));
  }
}

template <typename Char>
bool AllAsciiDigits(View<Char> word) {
  return std::all_of(word.begin(), word.end(), [](Char c) { return c >= '0' && c <= '9'; });
}

// The braced value's last two words as parent and arc; false unless both are usable.
template <typename Char>
bool BraceReference(View<Char> text, View<Char>& parent, int32_t& arc) {
  parent = {};
  arc = -1;
  const auto value = BracedValue(text);
  if (!value) return false;
  View<Char> last;
  size_t words = 0;
  ForEachWord(*value, [&](View<Char> word) {
    parent = last;
    last = word;
    ++words;
  });
  if (words < 2) return false;
  arc = WtoiRules(last);
  return !parent.empty() && arc >= 0;
}

bool AppendResolved(std::wstring_view name, OidArcs& arcs) {
  return AppendResolvedArcs(name, arcs);
}
bool AppendResolved(std::string_view name, OidArcs& arcs) {
  if (IsAscii(name)) return AppendResolvedArcs(name, arcs);
  std::wstring wide;
  return AppendResolvedArcs(Widened(name, wide), arcs);
}

// One word of a braced value. unresolved is the last word that did not resolve: nothing
// changes the tables while one value is read, so the same word again is passed over (a value
// may repeat one name a million times).
// The word holds no white space (ForEachWord split it).
template <typename Char>
void AppendWord(View<Char> word, OidArcs& arcs, View<Char>& unresolved) {
  if (word.empty()) return;
  // The first "(" and the first ")", in one look at each character: the words are many.
  size_t open = kNone;
  size_t close = kNone;
  for (size_t i = 0; i < word.size() && close == kNone; ++i) {
    if (word[i] == static_cast<Char>('(') && open == kNone) open = i;
    if (word[i] == static_cast<Char>(')')) close = i;
  }
  if (open != kNone && close != kNone && close >= open + 2) {
    arcs.push_back(WtoiRules(word.substr(open + 1, close - open - 1)));
  } else if (AllAsciiDigits(word)) {
    arcs.push_back(WtoiRules(word));
  } else if (arcs.empty() && word != unresolved) {
    if (!AppendResolved(word, arcs)) unresolved = word;
  }
}

template <typename Char>
void BraceOid(View<Char> text, OidArcs& arcs) {
  arcs.clear();
  const auto value = BracedValue(text);
  if (!value) return;
  View<Char> unresolved;
  ForEachWord(*value, [&](View<Char> word) { AppendWord(word, arcs, unresolved); });
}

// The name is a leading word, so it is ASCII; the parent may be any word.
void StoreReference(std::wstring_view name, std::wstring_view parent, int32_t arc) {
  StorePendingDefinition(name, parent, arc);
}
void StoreReference(std::string_view name, std::string_view parent, int32_t arc) {
  if (IsAscii(parent)) {
    StorePendingDefinition(name, parent, arc);
  } else {
    std::wstring wideName, wideParent;
    StorePendingDefinition(Widened(name, wideName), Widened(parent, wideParent), arc);
  }
}

template <typename Char>
void RecordDefinition(View<Char> name, View<Char> definitionText, OidArcs& arcs) {
  View<Char> parent;
  int32_t arc = -1;
  if (BraceReference(definitionText, parent, arc)) {
    StoreReference(name, parent, arc);
    return;
  }
  BraceOid(definitionText, arcs);
  std::wstring wideName;
  if (arcs.size() >= 2) RecordResolvedName(Widened(name, wideName), arcs);
}

template <typename Char>
void ScanText(View<Char> text) {
  std::basic_string<Char> currentName;
  std::basic_string<Char> definitionText;
  OidArcs arcs;
  // The previous line when it held nothing but a value name: the name of a definition
  // written as "fooBar" on one line and "OBJECT IDENTIFIER ::= { foo 1 }" on the next. Such a
  // line holds no quote, so it lies in the text itself and the view outlives the next line.
  View<Char> loneName;
  CodeLines<Char> lines{text};
  View<Char> line;
  while (lines.Next(line)) {
    if (line.empty()) continue;
    const View<Char> leadingWord = LeadingWord(line);
    const View<Char> nameAbove = loneName;
    loneName =
        IsValueName(leadingWord) && leadingWord.size() == line.size() ? leadingWord : View<Char>();
    if (IsTypeAssignment(line, leadingWord)) {
      // A type defines no OID and ends whatever definition came before it.
      SkipTypeBody(lines, line, definitionText);
      definitionText.clear();
      currentName.clear();
      loneName = {};
      continue;
    }
    // Other keyword lines (SYNTAX OBJECT IDENTIFIER, IMPORTS lists, text) keep the name.
    if (IsValueName(leadingWord)) {
      if (HasNamingKeyword(line)) currentName.assign(leadingWord.begin(), leadingWord.end());
    } else if (NamesOneLineDefinition(line, leadingWord)) {
      currentName.assign(leadingWord.begin(), leadingWord.end());
    } else if (!nameAbove.empty() && StartsWithNamingKeyword(line)) {
      // "fooBar" alone on the line above names this definition.
      currentName.assign(nameAbove.begin(), nameAbove.end());
    }
    if (Contains(line, kAssignMark) && line.find(static_cast<Char>('{')) != kNone) {
      definitionText.assign(line);
      CollectToClosingBrace(lines, definitionText);
      if (!currentName.empty()) {
        RecordDefinition(View<Char>(currentName), View<Char>(definitionText), arcs);
      }
      definitionText.clear();
    }
  }
  scanSteps += lines.Visited();
}

// Whether the ANSI code page gives one character per byte, and which high bytes are spaces
// in it; a code page of two-byte characters (whose second byte may look like a mark) is
// decoded whole instead.
bool LearnAnsiBytes() {
  static const bool singleByte = [] {
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    return platform::DecodeAnsi(high).size() == high.size();
  }();
  if (!singleByte) return false;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::wstring c = platform::DecodeAnsi(std::string(1, static_cast<char>(b)));
    byteSpaces[static_cast<size_t>(b)] = c.size() == 1 && IsWideSpace(c[0]);
  }
  return true;
}

// Valid UTF-8 that holds a white-space character beyond ASCII (U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000: all of two or three bytes).
bool HasWideSpaceBeyondAscii(std::string_view bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0xC2 || lead > 0xE3) continue;
    char32_t value = 0;
    if (lead < 0xE0) {
      value = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu);
    } else if (i + 2 < bytes.size()) {
      value = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu) << 6) |
              (static_cast<unsigned char>(bytes[i + 2]) & 0x3Fu);
    }
    if (value >= 0x80 && IsWideSpace(static_cast<wchar_t>(value))) return true;
  }
  return false;
}

// Scans bytes in place: the file is never widened whole, which would take two or four times
// its size again.
void ScanBytes(std::string_view bytes, ByteText decoding) {
  byteText = decoding;
  if (decoding != ByteText::kAnsi) std::fill(byteSpaces.begin() + 0x80, byteSpaces.end(), false);
  ScanText(bytes);
}

// Decoded text, as a file whose bytes cannot be scanned in place gives it.
void ParseMibText(std::wstring_view text) { ScanText(text); }

}  // namespace

void ParseMibBytes(std::string_view bytes) {
  if (IsAscii(bytes)) {
    ScanBytes(bytes, ByteText::kAscii);
  } else if (platform::IsStrictUtf8(bytes)) {
    if (HasWideSpaceBeyondAscii(bytes)) {
      ParseMibText(platform::DecodeUtf8OrAnsi(bytes));
    } else {
      ScanBytes(bytes, ByteText::kUtf8);
    }
  } else if (LearnAnsiBytes()) {
    ScanBytes(bytes, ByteText::kAnsi);
  } else {
    ParseMibText(platform::DecodeAnsi(bytes));
  }
}

uint64_t ScanSteps() {
  std::lock_guard<std::mutex> hold(MibTableLock);
  return scanSteps;
}

}  // namespace vx
