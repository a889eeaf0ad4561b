// Decoding one trap and composing its varbind block as the journal stores it, compared with
// net-snmp's own parse of the message and printing of each binding (numeric OIDs, no MIBs loaded)
// when it is available.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "files/text_files.h"
#include "journal/journal_entry.h"
#include "mib/mib.h"
#include "snmp/ber_reader.h"
#include "snmp/trap_decoder.h"

#ifdef VEXTRAL_BENCH_NETSNMP
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/library/snmp_impl.h>
#include <net-snmp/net-snmp-includes.h>
#endif

namespace {

using Octets = std::vector<uint8_t>;

Octets FromHex(const char* hex) {
  Octets octets;
  for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2) {
    octets.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return octets;
}

// The real five-binding SNMPv2-Trap that net-snmp's snmptrap sent (test data label
// v2c-large-subids-oids).
const Octets kFiveBindingTrap = FromHex(
    "30819202010104067075626c6963a7818402045a7609320201000201003076300d06082b060102010103"
    "00430101301a060a2b060106030101040100060c2b0601040187ffffff7f0001301c06152b060104018f"
    "ffffff7f018100ff7f818000ffff7f06038837033010060b2b060104018fffffff7f020601003019060b"
    "2b060104018fffffff7f03060a2b060104018fffffff7f");

Octets Tlv(uint8_t tag, const Octets& content) {
  Octets out;
  out.reserve(content.size() + 4);
  out.push_back(tag);
  if (content.size() >= 0x80) {
    out.push_back(0x82);
    out.push_back(static_cast<uint8_t>(content.size() >> 8));
  }
  out.push_back(static_cast<uint8_t>(content.size()));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Octets Oid(const std::vector<uint32_t>& arcs) {
  Octets out{static_cast<uint8_t>(arcs[0] * 40 + arcs[1])};
  for (size_t i = 2; i < arcs.size(); ++i) {
    Octets groups;
    uint32_t arc = arcs[i];
    do {
      groups.insert(groups.begin(),
                    static_cast<uint8_t>((arc & 0x7F) | (groups.empty() ? 0 : 0x80)));
      arc >>= 7;
    } while (arc != 0);
    out.insert(out.end(), groups.begin(), groups.end());
  }
  return Tlv(0x06, out);
}

Octets Binding(const Octets& name, const Octets& value) {
  Octets content = name;
  content.insert(content.end(), value.begin(), value.end());
  return Tlv(0x30, content);
}

// A v2c trap of 30 bindings: sysUpTime.0, snmpTrapOID.0, then 28 of mixed types.
Octets ThirtyBindingTrap() {
  Octets list = Binding(Oid({1, 3, 6, 1, 2, 1, 1, 3, 0}), FromHex("4304075BCD15"));
  const Octets trapOid = Oid({1, 3, 6, 1, 4, 1, 99999, 0, 30});
  list = [&] {
    Octets both = list;
    const Octets second = Binding(Oid({1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}), trapOid);
    both.insert(both.end(), second.begin(), second.end());
    return both;
  }();
  const Octets values[] = {
      FromHex("020203E8"),                           // INTEGER 1000
      Tlv(0x04, FromHex("657468332075706c696e6b")),  // "eth3 uplink"
      FromHex("410500F1E2D3C4"),                     // Counter32
      FromHex("420405F5E100"),                       // Gauge32 100000000
      FromHex("4004C0A8010A"),                       // IpAddress 192.168.1.10
      Oid({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10}),       // OID
      FromHex("04060001020304FF"),                   // binary OCTET STRING
  };
  for (uint32_t i = 0; i < 28; ++i) {
    const Octets binding =
        Binding(Oid({1, 3, 6, 1, 4, 1, 99999, 5, 1, i % 7 + 1, i + 1}), values[i % 7]);
    list.insert(list.end(), binding.begin(), binding.end());
  }
  Octets pdu = FromHex("02041A2B3C4D020100020100");
  const Octets wrappedList = Tlv(0x30, list);
  pdu.insert(pdu.end(), wrappedList.begin(), wrappedList.end());
  Octets message = FromHex("02010104067075626c6963");
  const Octets wrappedPdu = Tlv(0xA7, pdu);
  message.insert(message.end(), wrappedPdu.begin(), wrappedPdu.end());
  return Tlv(0x30, message);
}

const Octets kThirtyBindingTrap = ThirtyBindingTrap();

void ReportPerTrap(benchmark::State& state, uint64_t allocationsBefore) {
  state.counters["allocs/trap"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore),
                         benchmark::Counter::kAvgIterations);
}

// The receiver's path with one list and one block kept across datagrams.
void DecodeAndStore(benchmark::State& state, const Octets& datagram) {
  vx::VarbindList records;
  std::string block;
  const uint64_t before = allocationCount.load();
  for (auto _ : state) {
    const bool decoded = vx::DecodeTrap(datagram.data(), datagram.size(), records);
    block.clear();
    vx::AppendStoredVarbindBlock(records, decoded, block);
    benchmark::DoNotOptimize(block.data());
  }
  ReportPerTrap(state, before);
}

// The OID name table filled from libsmi's 356 modules (tests/data/mibs-libsmi), as a load of
// that folder fills it; the name order of the files stands in for the folder's order.
void LoadLibsmiTable() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(VEXTRAL_TESTDATA_DIR) / "mibs-libsmi")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::wstring> paths;
  for (const fs::path& file : files) paths.push_back(file.wstring());
  vx::SetEventSink([](std::wstring_view) {});
  vx::LoadMibFiles(paths);
  vx::SetEventSink(nullptr);
}

// The receiver's path with the full libsmi table loaded: each binding's OID is looked up in a
// table of some 24600 names.
void DecodeAndStoreNamed(benchmark::State& state, const Octets& datagram) {
  LoadLibsmiTable();
  state.SetLabel(std::to_string(vx::OidMappingCount()) + " OID mappings");
  DecodeAndStore(state, datagram);
  vx::SetEventSink([](std::wstring_view) {});
  vx::LoadMibFiles({});
  vx::SetEventSink(nullptr);
}

// The same with a fresh list and block for every datagram.
void DecodeAndStoreFresh(benchmark::State& state, const Octets& datagram) {
  const uint64_t before = allocationCount.load();
  for (auto _ : state) {
    vx::VarbindList records;
    const bool decoded = vx::DecodeTrap(datagram.data(), datagram.size(), records);
    std::string block;
    vx::AppendStoredVarbindBlock(records, decoded, block);
    benchmark::DoNotOptimize(block.data());
  }
  ReportPerTrap(state, before);
}

// The thirty- and the five-binding trap in turn, as a storm of mixed traps comes: the list keeps
// the surplus records' storage across the short trap. Reported per trap.
void DecodeAndStoreAlternating(benchmark::State& state) {
  vx::VarbindList records;
  std::string block;
  const uint64_t before = allocationCount.load();
  bool thirty = true;
  for (auto _ : state) {
    const Octets& datagram = thirty ? kThirtyBindingTrap : kFiveBindingTrap;
    thirty = !thirty;
    const bool decoded = vx::DecodeTrap(datagram.data(), datagram.size(), records);
    block.clear();
    vx::AppendStoredVarbindBlock(records, decoded, block);
    benchmark::DoNotOptimize(block.data());
  }
  ReportPerTrap(state, before);
}

// Every header of the message, read in place: no allocation.
void ReadAllHeaders(benchmark::State& state, const Octets& datagram) {
  const uint64_t before = allocationCount.load();
  for (auto _ : state) {
    size_t headers = 0;
    // Walk depth-first: constructed tags (bit 0x20) are entered, others stepped over.
    size_t position = 0;
    size_t bounds[16] = {datagram.size()};
    size_t depth = 1;
    while (depth > 0) {
      const auto header = vx::ReadHeader(datagram.data(), position, bounds[depth - 1]);
      if (!header) {
        position = bounds[--depth];
        continue;
      }
      ++headers;
      if ((header->tag & 0x20) != 0 && depth < 16) {
        bounds[depth++] = header->valueEnd;
        position = header->valueStart;
      } else {
        position = header->valueEnd;
      }
    }
    benchmark::DoNotOptimize(headers);
  }
  ReportPerTrap(state, before);
}

BENCHMARK_CAPTURE(DecodeAndStore, FiveBindingTrap, kFiveBindingTrap);
BENCHMARK_CAPTURE(DecodeAndStore, ThirtyBindingTrap, kThirtyBindingTrap);
BENCHMARK_CAPTURE(DecodeAndStoreNamed, FiveBindingTrap, kFiveBindingTrap);
BENCHMARK_CAPTURE(DecodeAndStoreNamed, ThirtyBindingTrap, kThirtyBindingTrap);
BENCHMARK_CAPTURE(DecodeAndStoreFresh, FiveBindingTrap, kFiveBindingTrap);
BENCHMARK_CAPTURE(DecodeAndStoreFresh, ThirtyBindingTrap, kThirtyBindingTrap);
BENCHMARK(DecodeAndStoreAlternating);
BENCHMARK_CAPTURE(ReadAllHeaders, FiveBindingTrap, kFiveBindingTrap);
BENCHMARK_CAPTURE(ReadAllHeaders, ThirtyBindingTrap, kThirtyBindingTrap);

#ifdef VEXTRAL_BENCH_NETSNMP
// net-snmp's receive path for v1/v2c: the community header, then the PDU with its bindings,
// then each binding printed with a numeric OID.
void NetSnmpParseAndPrint(benchmark::State& state, const Octets& datagram) {
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT,
                     NETSNMP_OID_OUTPUT_NUMERIC);
  Octets copy = datagram;  // net-snmp's parser takes a non-const buffer
  char line[4096];
  std::string block;
  size_t bindings = 0;
  for (auto _ : state) {
    u_char community[256];
    size_t communityLength = sizeof(community);
    long version = 0;
    size_t length = copy.size();
    u_char* pduStart =
        snmp_comstr_parse(copy.data(), &length, community, &communityLength, &version);
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP2);
    bindings = 0;
    if (pduStart != nullptr && snmp_pdu_parse(pdu, pduStart, &length) == SNMP_ERR_NOERROR) {
      block.clear();
      for (netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
        snprint_variable(line, sizeof(line), v->name, v->name_length, v);
        block.append(line).append("\r\n");
        ++bindings;
      }
    }
    snmp_free_pdu(pdu);
    benchmark::DoNotOptimize(block.data());
  }
  if (bindings == 0) state.SkipWithError("net-snmp did not parse the trap");
}

BENCHMARK_CAPTURE(NetSnmpParseAndPrint, FiveBindingTrap, kFiveBindingTrap);
BENCHMARK_CAPTURE(NetSnmpParseAndPrint, ThirtyBindingTrap, kThirtyBindingTrap);
#endif

}  // namespace

BENCHMARK_MAIN();
