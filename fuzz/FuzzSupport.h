// Shared set-up of the fuzz targets: a private scratch directory that stands in
// for the user's temporary, configuration and working directories, a check that
// every run gives its element-scanner handles back, and the decoding of option
// bits from the first input byte.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "iff/IffReader.h"

namespace vexmar::fuzz {

// Creates the scratch directory once per process, points TMPDIR,
// VEXMAR_CONFIG_DIR and WINEPREFIX into it and makes its "work" folder the
// current directory; the whole tree is removed at exit. Returns "work/".
inline const std::string& ScratchDir() {
    static const std::string work = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexmar-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        static std::string root = pattern;
        for (const char* sub : {"tmp", "config", "wine", "work"}) std::filesystem::create_directory(root + "/" + sub);
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        ::setenv("VEXMAR_CONFIG_DIR", (root + "/config").c_str(), 1);
        ::setenv("WINEPREFIX", (root + "/wine").c_str(), 1);
        if (::chdir((root + "/work").c_str()) != 0) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return root + "/work/";
    }();
    return work;
}

// Removes every file of a directory (side files, outputs) so that runs do not
// see each other's leftovers.
inline void EmptyDirectory(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
}

// A run that fails with an exception must still close its scan handles: a
// leaked handle would make the 33rd walk of a process fail. The lowest free
// handle is 1 exactly when none is held.
inline void CheckScanHandlesFree() {
    int handle = IffOpenHandle(std::string_view());
    IffCloseHandle(handle);
    if (handle != 1) {
        std::fprintf(stderr, "scan handle %d was the lowest free one: a run leaked handles\n", handle);
        std::abort();
    }
}

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The first byte of an input chooses options; the rest is the data.
struct TOptionByte {
    unsigned bits = 0;
    std::string_view rest;
    TOptionByte(const std::uint8_t* data, std::size_t size) {
        if (size > 0) {
            bits = data[0];
            rest = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
        }
    }
    bool Bit(int n) const { return (bits >> n) & 1u; }
};

}  // namespace vexmar::fuzz
