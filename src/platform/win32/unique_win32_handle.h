// Win32 handles that close themselves, one closer per kind. Windows marks a failed open in two
// ways, so files and snapshots (INVALID_HANDLE_VALUE) and the other kernel objects (null) have
// a type each.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <winsvc.h>

#include "platform/unique_handle.h"

namespace vx::platform {

// CreateFileW, CreateToolhelp32Snapshot.
struct FileHandleCloser {
  using Handle = HANDLE;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};
using UniqueFileHandle = UniqueHandle<FileHandleCloser>;

// Mutexes, events, process tokens.
struct KernelHandleCloser : NullMeansEmpty<HANDLE> {
  static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleCloser>;

// The service control manager and its services.
struct ServiceHandleCloser : NullMeansEmpty<SC_HANDLE> {
  static void Close(SC_HANDLE handle) noexcept { CloseServiceHandle(handle); }
};
using UniqueServiceHandle = UniqueHandle<ServiceHandleCloser>;

struct RegistryKeyCloser : NullMeansEmpty<HKEY> {
  static void Close(HKEY key) noexcept { RegCloseKey(key); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyCloser>;

// RegisterEventSourceW.
struct EventSourceCloser : NullMeansEmpty<HANDLE> {
  static void Close(HANDLE source) noexcept { DeregisterEventSource(source); }
};
using UniqueEventSource = UniqueHandle<EventSourceCloser>;

// Memory that the system allocated for the caller (FormatMessageW's text, a security
// descriptor), given back with LocalFree.
template <typename Pointer>
struct LocalMemoryCloser : NullMeansEmpty<Pointer> {
  static void Close(Pointer memory) noexcept { LocalFree(memory); }
};
template <typename Pointer>
using UniqueLocalMemory = UniqueHandle<LocalMemoryCloser<Pointer>>;

}  // namespace vx::platform
