#include "snmp/trap_decoder.h"

#include <optional>
#include <span>
#include <string_view>

#include "mib/mib.h"
#include "snmp/ber_reader.h"
#include "snmp/ber_tags.h"
#include "snmp/value_rendering.h"

namespace vx {

namespace {

using namespace std::string_view_literals;

// Message layout (SNMP v1 and v2c):
//   SEQUENCE { version, community, PDU { ..., SEQUENCE OF VarBind } }
//   VarBind ::= SEQUENCE { name OBJECT IDENTIFIER, value ANY }
// Only the path to the PDU is read: the tags of version and community are not compared.
std::optional<BerHeader> FindPdu(const uint8_t* data, size_t length) {
  const auto message = ReadHeader(data, 0, length);
  if (!message || message->tag != kSequenceTag) return std::nullopt;
  const size_t messageEnd = message->valueEnd;  // octets after it are ignored
  const auto version = ReadHeader(data, message->valueStart, messageEnd);
  if (!version) return std::nullopt;
  const auto community = ReadHeader(data, version->valueEnd, messageEnd);
  if (!community) return std::nullopt;
  return ReadHeader(data, community->valueEnd, messageEnd);
}

// The PDU's tag is not compared either, so every PDU whose last element is the binding list
// decodes alike.
std::optional<BerHeader> FindBindingList(const uint8_t* data, size_t length) {
  const auto pdu = FindPdu(data, length);
  if (!pdu || pdu->length == 0) return std::nullopt;

  // The last readable element of the PDU: stray octets that form no header are passed over.
  std::optional<BerHeader> last;
  size_t position = pdu->valueStart;
  while (const auto element = ReadHeader(data, position, pdu->valueEnd)) {
    last = element;
    if (element->valueEnd == pdu->valueEnd) break;
    position = element->valueEnd;
  }
  if (!last || last->tag != kSequenceTag) return std::nullopt;
  return last;
}

// Fills record from the binding at [binding.valueStart, binding.valueEnd); false when the
// binding is to be skipped (its first element is no readable OBJECT IDENTIFIER).
bool DecodeBinding(const uint8_t* data, const BerHeader& binding, VarbindRecord& record) {
  const auto name = ReadHeader(data, binding.valueStart, binding.valueEnd);
  if (!name || name->tag != kObjectIdentifierTag) return false;
  record.oid.clear();
  OidArcBuffer arcs;
  AppendOidText(ValueOctets(data, *name), record.oid, arcs);
  // By the arcs already at hand, without reading the text again; both take the tables' lock.
  if (arcs.count <= OidArcBuffer::kCapacity) {
    LookupOidName(std::span<const uint64_t>(arcs.arcs, arcs.count), record.name);
  } else {
    record.name = LookupOidName(record.oid);
  }
  const auto value = ReadHeader(data, name->valueEnd, binding.valueEnd);
  if (!value) {
    record.type.assign(L"(no value)"sv);
    record.value.clear();
  } else {
    // Octets after the value element are ignored.
    RenderValueInto(value->tag, ValueOctets(data, *value), record.type, record.value);
  }
  return true;
}

// Decodes into the records from the first on and returns how many it filled. Records already
// in the list are overwritten in place (their strings keep their storage); those after the
// count are left as they are.
size_t DecodeInto(const uint8_t* data, size_t length, std::vector<VarbindRecord>& records) {
  const auto list = FindBindingList(data, length);
  if (!list || list->length == 0) return 0;
  // A fresh list is sized once, by a count of the bindings' headers, instead of growing.
  if (records.capacity() == 0) {
    size_t bindings = 0;
    for (size_t p = list->valueStart; p < list->valueEnd; ++bindings) {
      const auto binding = ReadHeader(data, p, list->valueEnd);
      if (!binding) break;
      p = binding->valueEnd;
    }
    records.reserve(bindings);
  }
  size_t used = 0;
  size_t position = list->valueStart;
  while (position < list->valueEnd) {
    // An unreadable binding, or one that runs past the list, ends the decoding.
    const auto binding = ReadHeader(data, position, list->valueEnd);
    if (!binding) break;
    if (binding->tag == kSequenceTag) {
      if (used == records.size()) records.emplace_back();
      if (DecodeBinding(data, *binding, records[used])) ++used;
    }
    position = binding->valueEnd;
  }
  return used;
}

}  // namespace

bool IsInformRequest(const uint8_t* data, size_t length) {
  const auto pdu = FindPdu(data, length);
  return pdu && pdu->tag == kInformRequestPduTag;
}

bool DecodeTrap(const uint8_t* data, size_t length, VarbindList& list) {
  list.count = DecodeInto(data, length, list.records);
  return list.count != 0;
}

}  // namespace vx
