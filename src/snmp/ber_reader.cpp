#include "snmp/ber_reader.h"

#include "common/decimal.h"

namespace vx {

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

// The most characters an identifier's content of `octets` octets takes as text: a subidentifier
// of k octets is below 128^k, so it has at most 3k digits (and never more than 20), and one dot
// before it; the first one gives two arcs, the first of one digit, and no dot before them.
constexpr size_t MaxOidTextLength(size_t octets) { return 4 * octets + 2; }

// The dotted text of an OBJECT IDENTIFIER's content, appended to out:
//   subidentifiers: base-128 groups, high bit set on every octet but a subidentifier's last
//   the first one:  arc1 * 40 + arc2, where arc1 is 0 or 1 only below 80 and 2 from there on
//                   (so 88 37 is 1079, the arcs 2.999, as every SNMP agent encodes them)
// Written straight into out's storage, sized for the most it can take, with one step per octet
// and no call per arc: this runs for every OID of every trap. Gathers the arcs when kGather.
template <bool kGather>
void AppendOidTextTo(std::span<const uint8_t> octets, std::wstring& out, OidArcBuffer* arcs) {
  const size_t start = out.size();
  out.resize(start + MaxOidTextLength(octets.size()));
  wchar_t* const begin = out.data() + start;
  wchar_t* at = begin;
  size_t count = 0;
  const auto gather = [&](uint64_t arc) {
    if (kGather && count < OidArcBuffer::kCapacity) arcs->arcs[count] = arc;
    ++count;
  };
  uint64_t accumulator = 0;
  for (const uint8_t octet : octets) {
    accumulator = (accumulator << 7) | (octet & 0x7Fu);
    if (octet >= 0x80) continue;
    if (count == 0) {
      const uint64_t top = accumulator < 80 ? accumulator / 40 : 2;
      gather(top);
      *at++ = static_cast<wchar_t>(L'0' + top);
      *at++ = L'.';
      accumulator -= top * 40;
    } else {
      *at++ = L'.';
    }
    gather(accumulator);
    at += WriteDecimal(accumulator, at);
    accumulator = 0;
  }
  // An unfinished last subidentifier is dropped.
  out.resize(start + static_cast<size_t>(at - begin));
  if (kGather) arcs->count = count;
}

}  // namespace

void AppendOidText(std::span<const uint8_t> octets, std::wstring& out) {
  AppendOidTextTo<false>(octets, out, nullptr);
}

void AppendOidText(std::span<const uint8_t> octets, std::wstring& out, OidArcBuffer& arcs) {
  AppendOidTextTo<true>(octets, out, &arcs);
}

}  // namespace vx
