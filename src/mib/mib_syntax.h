// The named numbers of INTEGER syntaxes, for labels such as "up(1)": a scanner of the SYNTAX
// clauses of OBJECT-TYPEs and of the types that TEXTUAL-CONVENTIONs and type assignments
// define. It is separate from the name loader and records nothing into the OID name tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

struct NamedNumber {
  std::wstring label;
  int64_t number = 0;
};

// What a SYNTAX clause (or a type assignment) says: the type it names, and the numbers that it
// lists in braces after an INTEGER or a type name ("INTEGER { up(1), down(2) }").
struct SyntaxClause {
  std::wstring base;  // "INTEGER", "OCTET STRING", "TruthValue" ...
  std::vector<NamedNumber> numbers;
};

// Object and type names -> their syntax; the first definition of a name stays.
using SyntaxTable = std::unordered_map<std::wstring, SyntaxClause>;

// Adds the syntaxes that one MIB module's bytes define. Comments ("--" to the end of the line)
// and quoted texts count for nothing; MACRO definitions are passed over. Opens no file.
void ScanMibSyntax(std::string_view bytes, SyntaxTable& table);

// The syntax tables of several MIB files, each scanned alone, by the file's path.
using FileSyntaxTables = std::map<std::wstring, SyntaxTable>;
// One table of them all. A name that several files define takes its syntax from the file first
// in path order, as a fixed rule: the result never depends on the order in which the files were
// listed or read (with the usual modules, IF-MIB and IP-MIB come before the older RFC1158-MIB
// and RFC1213-MIB, whose enumerations they replace).
SyntaxTable MergeSyntaxTables(FileSyntaxTables&& files);

// "label(n)" when the syntax of the object (directly, or through the types that it names, at
// most 16 deep) lists value; "" otherwise.
std::wstring NamedNumberLabel(const SyntaxTable& table, const std::wstring& objectName,
                              int64_t value);

}  // namespace vx
