// MIB text loaded as the program loads a MIB folder, and the two ways of scanning a file's bytes
// side by side: in place, and as their decoded text. Shared by the unit tests and the fuzz
// targets.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "files/text_files.h"
#include "mib/mib.h"
#include "platform/text_codec.h"

namespace vx::test {

// A MIB folder of this process's own below the system's temporary folder, removed at exit.
inline const std::filesystem::path& ScratchMibFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() /
             ("vextral-mibs-" + std::to_string(std::random_device{}()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Loads folder as the MIB folder, the loader's line going to no event log.
inline void LoadMibFolderQuietly(const std::filesystem::path& folder) {
  SetMibFolder(folder.wstring());
  SetEventSink([](std::wstring_view) {});
  LoadMibFolder();
  SetEventSink(nullptr);
}

// Makes the bytes the one file of the scratch MIB folder.
inline void WriteScratchMib(std::string_view bytes) {
  std::ofstream out(ScratchMibFolder() / "TEST.mib", std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes loaded as the one file of the MIB folder; what the tables then hold.
inline MibTables LoadMibText(std::string_view bytes) {
  WriteScratchMib(bytes);
  LoadMibFolderQuietly(ScratchMibFolder());
  return SnapshotMibTables();
}

// Empties the tables the way a load of a folder without MIB files does.
inline void EmptyMibTables() {
  std::error_code ignored;
  std::filesystem::remove(ScratchMibFolder() / "TEST.mib", ignored);
  LoadMibFolderQuietly(ScratchMibFolder());
}

struct BothScans {
  MibTables decoded;
  MibTables inPlace;
};

// Loads the bytes as their decoded text, then as they are (scanned in place unless they need
// decoding); the tables are left as the second load fills them. The decoded text is loaded as
// UTF-8 with a no-break space after it, which makes the loader decode the file whole; a trailing
// space changes nothing that the scan finds.
inline BothScans ScanBothWays(std::string_view bytes) {
  BothScans scans;
  scans.decoded = LoadMibText(platform::ToUtf8(platform::DecodeUtf8OrAnsi(bytes)) + "\xC2\xA0");
  scans.inPlace = LoadMibText(bytes);
  return scans;
}

}  // namespace vx::test
