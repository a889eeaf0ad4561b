// Resolution of a name to its OID over the store, remembering what each resolution learnt.
#pragma once
#include <cstdint>

#include "mib/mib_store_internal.h"

namespace vx {

// The OID a name stands for without following a definition: its well-known root first, then
// what NameOidTable holds; kNoId when neither.
uint32_t AnchorOid(const NameEntry& entry);

// The OID that the name start resolves to, or kNoId. The caller holds MibTableLock.
uint32_t ResolveId(uint32_t start);

}  // namespace vx
