// The tables as maps of text over the compact store: what a reader who wants the text form (a
// test, a listing) sees of OidNameTable, NameOidTable and PendingDefinitions. Each entry is
// made as a pair of values when it is read; writes go straight into the store. The caller holds
// MibTableLock; iterating while the table changes is not supported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

namespace vx {

// A name placed as one arc under a named parent; usable when valid and arc >= 0.
struct MibDefinition {
  std::wstring parent;
  int32_t arc = -1;
  bool valid = false;
};

// Walks the present entries of a view in the store's order.
template <typename View>
class ViewIterator {
 public:
  using value_type = typename View::value_type;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;
  using reference = value_type;
  using pointer = void;

  explicit ViewIterator(uint32_t at) : at_(View::NextPresent(at)) {}
  value_type operator*() const { return View::EntryAt(at_); }
  struct Arrow {
    value_type entry;
    const value_type* operator->() const { return &entry; }
  };
  Arrow operator->() const { return Arrow{**this}; }
  ViewIterator& operator++() {
    at_ = View::NextPresent(at_ + 1);
    return *this;
  }
  bool operator==(const ViewIterator& other) const = default;

 private:
  uint32_t at_;
};

// The common face: size, emptiness, iteration.
template <typename View>
class TableView {
 public:
  using const_iterator = ViewIterator<View>;
  using iterator = const_iterator;
  iterator begin() const { return iterator(0); }
  iterator end() const { return iterator(View::EndIndex()); }
  bool empty() const { return size() == 0; }
  size_t size() const { return View::Count(); }
};

class OidNameView : public TableView<OidNameView> {
 public:
  using value_type = std::pair<std::wstring, std::wstring>;  // numeric OID, name
  struct Slot {
    std::wstring oidText;
    void operator=(const std::wstring& name) const;  // replaces any name the OID had
  };
  Slot operator[](const std::wstring& oidText) { return Slot{oidText}; }
  std::wstring at(const std::wstring& oidText) const;  // std::out_of_range when absent
  void clear();

  static uint32_t NextPresent(uint32_t at);
  static value_type EntryAt(uint32_t at);
  static uint32_t EndIndex();
  static size_t Count();
};
bool operator==(const OidNameView& view,
                const std::unordered_map<std::wstring, std::wstring>& table);

class NameOidView : public TableView<NameOidView> {
 public:
  using value_type = std::pair<std::wstring, std::wstring>;  // name, numeric OID
  struct Slot {
    std::wstring name;
    void operator=(const std::wstring& oidText) const;
  };
  Slot operator[](const std::wstring& name) { return Slot{name}; }
  std::wstring at(const std::wstring& name) const;  // std::out_of_range when absent
  iterator find(const std::wstring& name) const;
  void clear();

  static uint32_t NextPresent(uint32_t at);
  static value_type EntryAt(uint32_t at);
  static uint32_t EndIndex();
  static size_t Count();
};

class PendingDefinitionView : public TableView<PendingDefinitionView> {
 public:
  using value_type = std::pair<std::wstring, MibDefinition>;
  struct Slot {
    std::wstring name;
    void operator=(const MibDefinition& definition) const;
  };
  Slot operator[](const std::wstring& name) { return Slot{name}; }
  iterator find(const std::wstring& name) const;
  void clear();  // PendingOrder with it

  static uint32_t NextPresent(uint32_t at);
  static value_type EntryAt(uint32_t at);
  static uint32_t EndIndex();
  static size_t Count();
};

// The pending names in the order they were first stored.
class PendingOrderView : public TableView<PendingOrderView> {
 public:
  using value_type = std::wstring;

  static uint32_t NextPresent(uint32_t at) { return at; }
  static value_type EntryAt(uint32_t at);
  static uint32_t EndIndex();
  static size_t Count();
};

}  // namespace vx
