// Hostile shapes of MIB text, each made at any size: the unit test counts the work of loading
// them at two sizes, the benchmark times it.
#pragma once
#include <functional>
#include <random>
#include <string>

namespace vx::test {

inline std::string Name(const char* stem, int i) { return stem + std::to_string(i); }

// c0 under enterprises, each cK under c(K-1); the definitions in order or deepest first.
inline std::string Chain(int n, bool deepestFirst) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    const int i = deepestFirst ? n - 1 - k : k;
    const std::string parent = i == 0 ? "enterprises" : Name("c", i - 1);
    text += Name("c", i) + " OBJECT IDENTIFIER ::= { " + parent + " 1 }\n";
  }
  return text;
}

// A chain of 65 definitions that reaches no anchor, then one brace of n of its names (each
// resolved in turn, as the first word of a value that is not a reference).
inline std::string WordFlood(int n) {
  std::string text = Chain(65, false);
  text.replace(text.find("enterprises"), 11, "nowhere");
  text += "flood OBJECT IDENTIFIER ::= {\n";
  for (int i = 0; i < n; ++i) text += Name("c", 64 - i % 65) + (i % 20 == 19 ? "\n" : " ");
  return text + " -1 }\n";
}

// The same words line by line, each line after a change of the chain's top, which voids what
// resolution had learnt.
inline std::string FloodsBetweenChanges(int n) {
  std::string text = Chain(65, false);
  for (int i = 0; i < n; ++i) {
    text += "c0 OBJECT IDENTIFIER ::= { enterprises " + std::to_string(i % 7) + " }\n";
    text += "f OBJECT IDENTIFIER ::= { c64 c63 c62 c61 c60 -1 }\n";
  }
  return text;
}

// n names in one cycle: each under the next, the last under the first.
inline std::string Cycle(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += Name("a", i) + " OBJECT IDENTIFIER ::= { " + Name("a", (i + 1) % n) + " 2 }\n";
  }
  return text;
}

// An ordinary module of n objects, with prose, in the encoding given by the description text.
inline std::string Module(int n, const std::string& prose) {
  std::string text = "M DEFINITIONS ::= BEGIN\nm MODULE-IDENTITY\n ::= { enterprises 9 }\n";
  for (int i = 0; i < n; ++i) {
    text += Name("o", i) + " OBJECT-TYPE\n  SYNTAX INTEGER\n  DESCRIPTION \"" + prose +
            "\"\n  ::= { m " + std::to_string(i) + " }\n";
  }
  return text + "END\n";
}

inline std::string RandomBytes(int n) {
  std::mt19937 random(7);
  std::string bytes(static_cast<size_t>(n) * 60, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct LoadShape {
  const char* name;
  std::function<std::string(int)> make;
  int size;  // the smaller of the two sizes
};

inline const LoadShape kLoadShapes[] = {
    {"ChainInOrder", [](int n) { return Chain(n, false); }, 4000},
    {"ChainDeepestFirst", [](int n) { return Chain(n, true); }, 4000},
    {"WordFlood", WordFlood, 20000},
    {"FloodsBetweenChanges", FloodsBetweenChanges, 1000},
    {"Cycle", Cycle, 2000},
    {"Ascii", [](int n) { return Module(n, "plain text"); }, 1000},
    {"Utf8", [](int n) { return Module(n, "caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve"); }, 1000},
    {"OneNonAsciiByte", [](int n) { return Module(n, "caf\xE9"); }, 1000},
    {"RandomBytes", RandomBytes, 1000},
};

}  // namespace vx::test
