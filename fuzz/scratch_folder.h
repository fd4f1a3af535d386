// A folder of its own for a fuzz target's files, removed when the target
// exits normally. It lies in $TMPDIR when that is set (scripts/fuzz.sh sets
// it to a folder it removes itself, since a target that finds a fault does
// not exit normally), else in /dev/shm where there is one, since the profile
// writer flushes every file to the disk, else in the system's temporary
// folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline std::filesystem::path make_scratch_folder(const char* target) {
    namespace fs = std::filesystem;
    const char* tmpdir = std::getenv("TMPDIR");
    fs::path base = tmpdir && *tmpdir              ? fs::path(tmpdir)
                    : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                   : fs::temp_directory_path();
    std::string dir = (base / ("brivel-fuzz-" + std::string(target) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) {
        std::fprintf(stderr, "%s fuzzer: cannot make a folder in %s\n", target, base.c_str());
        std::abort();
    }
    static fs::path folder;
    folder = dir;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    return folder;
}
