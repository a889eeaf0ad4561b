#include "snmp/ber_reader.h"

#include "common/decimal.h"

namespace vx {

namespace {

// Calls onArc for each arc of an OBJECT IDENTIFIER's content, in order.
//   subidentifiers: base-128 groups, high bit set on every octet but a subidentifier's last
//   the first one:  arc1 * 40 + arc2, where arc1 is 0 or 1 only below 80 and 2 from there on
//                   (so 88 37 is 1079, the arcs 2.999, as every SNMP agent encodes them)
template <typename OnArc>
void ForEachOidArc(std::span<const uint8_t> octets, OnArc&& onArc) {
  uint64_t accumulator = 0;
  bool first = true;
  for (const uint8_t octet : octets) {
    accumulator = (accumulator << 7) | (octet & 0x7Fu);
    if (octet >= 0x80) continue;
    if (first) {
      const uint64_t top = accumulator < 80 ? accumulator / 40 : 2;
      onArc(top);
      onArc(accumulator - top * 40);
      first = false;
    } else {
      onArc(accumulator);
    }
    accumulator = 0;
  }
  // An unfinished last subidentifier is dropped.
}

}  // namespace

std::optional<BerHeader> ReadHeader(const uint8_t* buffer, size_t position, size_t bound) {
  // Identifier octet and first length octet must both lie before bound.
  if (bound < 2 || position >= bound - 1) return std::nullopt;
  BerHeader header;
  header.tag = buffer[position];
  const uint8_t first = buffer[position + 1];
  size_t cursor = position + 2;  // <= bound by the test above
  if (first < 0x80) {
    // Short form: 0 to 127 content octets.
    header.length = first;
  } else {
    // Long form: the low seven bits count the length octets; 0 (indefinite) and more than four
    // are refused. Leading zero octets are accepted.
    const size_t count = first & 0x7Fu;
    if (count == 0 || count > 4 || count > bound - cursor) return std::nullopt;
    uint32_t length = 0;
    for (size_t i = 0; i < count; ++i) length = (length << 8) | buffer[cursor + i];
    header.length = length;
    cursor += count;
  }
  header.valueStart = cursor;
  // Written as a difference: position plus a length of up to 2^32 - 1 could wrap.
  if (header.length > bound - header.valueStart) return std::nullopt;
  header.valueEnd = header.valueStart + header.length;
  return header;
}

uint64_t DecodeInteger(std::span<const uint8_t> octets) {
  uint64_t value = 0;
  for (const uint8_t octet : octets) value = (value << 8) | octet;
  const size_t count = octets.size();
  if (count >= 1 && count <= 7 && octets[0] >= 0x80) value |= ~uint64_t{0} << (8 * count);
  return value;
}

namespace {

template <typename OnArc>
void AppendOidTextWith(std::span<const uint8_t> octets, std::wstring& out, OnArc&& onArc) {
  // Arcs are gathered in a local chunk so that the text grows by one append per chunk, not
  // one per arc; most identifiers fit in a single chunk.
  constexpr size_t kChunk = 256;
  wchar_t chunk[kChunk];
  size_t used = 0;
  bool first = true;
  ForEachOidArc(octets, [&](uint64_t arc) {
    onArc(arc);
    if (kChunk - used < kMaxDecimalDigits + 1) {
      out.append(chunk, used);
      used = 0;
    }
    if (!first) chunk[used++] = L'.';
    first = false;
    used += WriteDecimal(arc, chunk + used);
  });
  out.append(chunk, used);
}

}  // namespace

void AppendOidText(std::span<const uint8_t> octets, std::wstring& out) {
  AppendOidTextWith(octets, out, [](uint64_t) {});
}

void AppendOidText(std::span<const uint8_t> octets, std::wstring& out, OidArcBuffer& arcs) {
  arcs.count = 0;
  AppendOidTextWith(octets, out, [&](uint64_t arc) {
    if (arcs.count < OidArcBuffer::kCapacity) arcs.arcs[arcs.count] = arc;
    ++arcs.count;
  });
}

}  // namespace vx
