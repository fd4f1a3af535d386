// A second program for the tests of profile files: it writes one key over
// and over, as another process of the platform would, so that tests can run
// several writers on one file at once, or kill one in the middle of a write.
//
//   brivel_profile_writer FILE SECTION KEY PREFIX COUNT
//
// writes KEY=PREFIX1, KEY=PREFIX2, ... up to PREFIX<COUNT> into SECTION of
// FILE (with COUNT 0, without end), and after each write reads the key
// back. Other writers may change other entries meanwhile but never this
// one, so reading anything but the value just written means that a write
// of another process was based on an old file and undid this one. Exit
// code 0 when every write and every read-back held; 1, with one line on
// stderr, at the first that did not; 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: brivel_profile_writer FILE SECTION KEY PREFIX COUNT\n");
        return 2;
    }
    const char* file = argv[1];
    const char* section = argv[2];
    const char* key = argv[3];
    const std::string prefix = argv[4];
    const long count = std::strtol(argv[5], nullptr, 10);
    char back[256];
    for (long i = 1; count == 0 || i <= count; ++i) {
        const std::string value = prefix + std::to_string(i);
        if (!WritePrivateProfileString(section, key, value.c_str(), file)) {
            std::fprintf(stderr, "write %ld of %s failed\n", i, key);
            return 1;
        }
        GetPrivateProfileString(section, key, "", back, sizeof back, file);
        if (value != back) {
            std::fprintf(stderr, "%s read back as '%s' after writing '%s'\n", key, back, value.c_str());
            return 1;
        }
    }
    return 0;
}
