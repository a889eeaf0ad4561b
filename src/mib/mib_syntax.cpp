#include "mib/mib.h"

#include <array>
#include <optional>

#include "common/decimal.h"

namespace vx {

namespace {

enum class TokenKind { word, number, mark, end };

struct Token {
  TokenKind kind = TokenKind::end;
  std::string_view text;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The module as ASN.1 tokens: words (a letter, then letters, digits, "_" and single hyphens),
// unsigned numbers, "::=" and single marks. Everything that is not a code character is passed
// over: white space, comments, quoted texts ("...") and quoted hexadecimal or binary strings
// ('...'H). A text that is never closed runs to the end.
class Tokens {
 public:
  explicit Tokens(std::string_view bytes) : bytes_(bytes) {}

  Token Next() {
    SkipNonCode();
    if (pos_ >= bytes_.size()) return {};
    const size_t start = pos_;
    const char c = bytes_[pos_];
    if (IsLetter(c)) {
      ++pos_;
      while (pos_ < bytes_.size() && IsWordChar(pos_)) ++pos_;
      return {TokenKind::word, bytes_.substr(start, pos_ - start)};
    }
    if (IsDigit(c)) {
      while (pos_ < bytes_.size() && IsDigit(bytes_[pos_])) ++pos_;
      return {TokenKind::number, bytes_.substr(start, pos_ - start)};
    }
    pos_ += bytes_.substr(pos_, 3) == "::=" ? 3 : 1;
    return {TokenKind::mark, bytes_.substr(start, pos_ - start)};
  }

 private:
  // A hyphen belongs to a word unless it starts a comment or ends the word.
  bool IsWordChar(size_t at) const {
    const char c = bytes_[at];
    if (IsLetter(c) || IsDigit(c) || c == '_') return true;
    if (c != '-' || at + 1 >= bytes_.size()) return false;
    const char next = bytes_[at + 1];
    return IsLetter(next) || IsDigit(next) || next == '_';
  }

  void SkipNonCode() {
    while (pos_ < bytes_.size()) {
      const char c = bytes_[pos_];
      if (IsSpace(c)) {
        ++pos_;
      } else if (bytes_.substr(pos_, 2) == "--") {
        SkipPast('\n', pos_ + 2);
      } else if (c == '"' || c == '\'') {
        SkipPast(c, pos_ + 1);
      } else {
        return;
      }
    }
  }

  void SkipPast(char mark, size_t from) {
    const size_t at = bytes_.find(mark, from);
    pos_ = at == std::string_view::npos ? bytes_.size() : at + 1;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

// Macros whose first line ends the definition before them; only OBJECT-TYPE's SYNTAX counts.
constexpr std::array<std::string_view, 8> kOtherMacros = {
    "MODULE-IDENTITY",    "OBJECT-IDENTITY",   "NOTIFICATION-TYPE",  "OBJECT-GROUP",
    "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES", "TRAP-TYPE"};

bool IsOtherMacro(std::string_view word) {
  for (const std::string_view macro : kOtherMacros) {
    if (word == macro) return true;
  }
  return false;
}

bool IsWord(const Token& token, std::string_view text) {
  return token.kind == TokenKind::word && token.text == text;
}
bool IsMark(const Token& token, std::string_view text) {
  return token.kind == TokenKind::mark && token.text == text;
}
bool StartsUpper(const Token& token) {
  return token.kind == TokenKind::word && token.text[0] >= 'A' && token.text[0] <= 'Z';
}
bool StartsLower(const Token& token) {
  return token.kind == TokenKind::word && token.text[0] >= 'a' && token.text[0] <= 'z';
}

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Reads what follows SYNTAX (or the "::=" of a type assignment), token by token.
class SyntaxReader {
 public:
  explicit SyntaxReader(Tokens& tokens) : tokens_(tokens) {}

  Token Take() {
    if (held_) {
      held_ = false;
      return heldToken_;
    }
    return tokens_.Next();
  }
  // Puts one token back.
  void Hold(const Token& token) {
    heldToken_ = token;
    held_ = true;
  }

  // The type and its named numbers; the token after the clause is held back.
  SyntaxClause Clause(const Token& first) {
    SyntaxClause clause;
    clause.base = Wide(first.text);
    Token next = Take();
    if ((first.text == "OCTET" && IsWord(next, "STRING")) ||
        (first.text == "OBJECT" && IsWord(next, "IDENTIFIER"))) {
      clause.base += L' ';
      clause.base += Wide(next.text);
      next = Take();
    }
    if (!IsMark(next, "{")) {
      Hold(next);
      return clause;
    }
    // Member lists (SEQUENCE, CHOICE) and named bits are no numbers of an INTEGER.
    const bool listsNumbers = first.text != "BITS" && first.text != "SEQUENCE" &&
                              first.text != "CHOICE" && first.text != "OCTET";
    if (!listsNumbers || !NamedNumbers(clause.numbers)) {
      clause.numbers.clear();
      SkipToClosingBrace();
    }
    return clause;
  }

 private:
  // "name(n), ... }" after the opening brace; false at the first thing that does not fit,
  // whose token is then held back.
  bool NamedNumbers(std::vector<NamedNumber>& numbers) {
    for (;;) {
      const Token label = Take();
      if (label.kind != TokenKind::word) return Fail(label);
      const Token open = Take();
      if (!IsMark(open, "(")) return Fail(open);
      Token digits = Take();
      const bool negative = IsMark(digits, "-");
      if (negative) digits = Take();
      if (digits.kind != TokenKind::number) return Fail(digits);
      std::string text = negative ? "-" : "";
      text += digits.text;
      const std::optional<int64_t> number = ReadStrictDecimal(std::string_view(text));
      const Token close = Take();
      if (!number || !IsMark(close, ")")) return Fail(close);
      numbers.push_back({Wide(label.text), *number});
      const Token after = Take();
      if (IsMark(after, "}")) return true;
      if (!IsMark(after, ",")) return Fail(after);
    }
  }

  bool Fail(const Token& token) {
    Hold(token);
    return false;
  }

  // Past the "}" that closes the brace already opened, nested braces included.
  void SkipToClosingBrace() {
    int depth = 1;
    for (Token token = Take(); token.kind != TokenKind::end; token = Take()) {
      if (IsMark(token, "{")) ++depth;
      if (IsMark(token, "}") && --depth == 0) return;
    }
  }

  Tokens& tokens_;
  Token heldToken_;
  bool held_ = false;
};

void Store(SyntaxTable& table, std::string_view name, SyntaxClause clause) {
  table.try_emplace(Wide(name), std::move(clause));
}

}  // namespace

void ScanMibSyntax(std::string_view bytes, SyntaxTable& table) {
  Tokens tokens(bytes);
  SyntaxReader reader(tokens);
  Token previous;
  // The OBJECT-TYPE or TEXTUAL-CONVENTION whose first SYNTAX clause is still to come.
  std::string_view open;
  for (Token token = reader.Take(); token.kind != TokenKind::end;
       previous = token, token = reader.Take()) {
    if (IsWord(token, "MACRO")) {
      // A macro's own grammar names SYNTAX too; it ends at END.
      while (token.kind != TokenKind::end && !IsWord(token, "END")) token = reader.Take();
      open = {};
    } else if (IsWord(token, "OBJECT-TYPE")) {
      open = StartsLower(previous) ? previous.text : std::string_view();
    } else if (token.kind == TokenKind::word && IsOtherMacro(token.text)) {
      open = {};
    } else if (IsMark(token, "::=")) {
      open = {};
      if (!StartsUpper(previous)) continue;
      Token first = reader.Take();
      if (IsWord(first, "TEXTUAL-CONVENTION")) {
        open = previous.text;
        token = first;
        continue;
      }
      // "Name ::= [APPLICATION n] IMPLICIT Type": the tag says nothing of the numbers.
      if (IsMark(first, "[")) {
        while (first.kind != TokenKind::end && !IsMark(first, "]")) first = reader.Take();
        first = reader.Take();
        if (IsWord(first, "IMPLICIT") || IsWord(first, "EXPLICIT")) first = reader.Take();
      }
      if (first.kind != TokenKind::word || IsWord(first, "BEGIN")) {
        reader.Hold(first);
        continue;
      }
      Store(table, previous.text, reader.Clause(first));
      token = {};
    } else if (IsWord(token, "SYNTAX") && !open.empty()) {
      const Token first = reader.Take();
      if (first.kind != TokenKind::word) {
        reader.Hold(first);
        continue;
      }
      Store(table, open, reader.Clause(first));
      open = {};
      token = {};
    }
  }
}

SyntaxTable MergeSyntaxTables(FileSyntaxTables&& files) {
  SyntaxTable merged;
  for (auto& [path, table] : files) {
    for (auto& [name, clause] : table) merged.try_emplace(name, std::move(clause));
    table.clear();
  }
  return merged;
}

std::wstring NamedNumberLabel(const SyntaxTable& table, const std::wstring& objectName,
                              int64_t value) {
  auto found = table.find(objectName);
  for (int depth = 0; depth <= 16 && found != table.end(); ++depth) {
    const SyntaxClause& clause = found->second;
    if (!clause.numbers.empty()) {
      for (const NamedNumber& named : clause.numbers) {
        if (named.number == value) return named.label + L"(" + std::to_wstring(value) + L")";
      }
      return L"";
    }
    found = table.find(clause.base);
  }
  return L"";
}

}  // namespace vx
