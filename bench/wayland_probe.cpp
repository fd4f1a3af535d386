// For bench/wayland.sh: watches one output of a compositor with grim, one
// screenshot after another, from the moment a locker was started, and says
// when it first covered the output (no pixel of the desktop's green left)
// and when it first showed its picture: exactly the reference PNG given
// (the saver's title as the headless display draws it), or, with "-",
// anything but black on a covered output (the peer's first frame).
//
//   wayland_probe OUTPUT REFERENCE.png|- START_NS LIMIT_MS
// START_NS is the start on CLOCK_REALTIME (date +%s%N just before the
// locker's exec). Prints "COVERED_MS SHOWN_MS", either "-" if not seen
// within LIMIT_MS, the number of screenshots taken and their mean time
// (ms). A time is when
// grim returned the first picture that showed it, so it includes one
// screenshot's latency (about 20 ms at 1024x768), for either locker.
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct PipeCloser {
    void operator()(FILE* f) const { pclose(f); }
};

Picture read_png(const char* path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return p;
}

// One screenshot of `output` as grim writes it to its standard output.
Picture screenshot(const std::string& output) {
    Picture p;
    const std::string command = "grim -t ppm -o " + output + " - 2>/dev/null";
    const std::unique_ptr<FILE, PipeCloser> in(popen(command.c_str(), "r"));
    int max = 0;
    if (!in || std::fscanf(in.get(), "P6 %d %d %d", &p.width, &p.height, &max) != 3 || max != 255) return {};
    std::fgetc(in.get());
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    if (std::fread(p.rgb.data(), 1, p.rgb.size(), in.get()) != p.rgb.size()) return {};
    return p;
}

double now_ms_since(long long start_ns) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - start_ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUTPUT REFERENCE.png|- START_NS LIMIT_MS\n", argv[0]);
        return 64;
    }
    const std::string output = argv[1];
    const bool by_reference = std::string(argv[2]) != "-";
    const Picture reference = by_reference ? read_png(argv[2]) : Picture{};
    if (by_reference && reference.rgb.empty()) {
        std::fprintf(stderr, "wayland_probe: cannot read %s\n", argv[2]);
        return 1;
    }
    const long long start = std::atoll(argv[3]);
    const double limit = std::atof(argv[4]);
    double covered = -1, shown = -1, shooting = 0;
    int shots = 0;
    while (shown < 0 && now_ms_since(start) < limit) {
        const double asked = now_ms_since(start);
        const Picture shot = screenshot(output);
        // A picture counts for the moment grim has it: the compositor
        // copies the output at the end of grim's run, after it has
        // connected and asked.
        const double seen = now_ms_since(start);
        shooting += seen - asked;
        if (shot.rgb.empty()) continue;
        ++shots;
        bool green = false, lit = false;
        for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3) {
            const uint8_t r = shot.rgb[i], g = shot.rgb[i + 1], b = shot.rgb[i + 2];
            green |= r == 0 && g == 255 && b == 0;
            lit |= r || g || b;
        }
        if (!green && covered < 0) covered = seen;
        const bool picture = by_reference ? shot.width == reference.width && shot.height == reference.height &&
                                                shot.rgb == reference.rgb
                                          : !green && lit;
        if (picture) shown = seen;
    }
    const auto field = [](double ms) { return ms < 0 ? std::string("-") : std::to_string(static_cast<int>(ms + 0.5)); };
    std::printf("%s %s %d %.1f\n", field(covered).c_str(), field(shown).c_str(), shots, shots ? shooting / shots : 0.0);
    return 0;
}
