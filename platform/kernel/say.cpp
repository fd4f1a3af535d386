/*
 * Prefixes each line with one process-wide program name, then writes and flushes it.
 */
#include "kernel/say.h"

#include <cstdio>
#include <ostream>

namespace rt {

namespace {
// Built at first use, so even another file's static initialiser finds the name ready.
std::string& name_slot() {
    static std::string name = "brivel";
    return name;
}
}  // namespace

void set_program_name(std::string_view name) { name_slot() = std::string(name); }

const std::string& program_name() { return name_slot(); }

std::string said(std::string_view line) {
    std::string text = name_slot();
    text += ": ";
    text += line;
    text += '\n';
    return text;
}

void say(std::string_view line) {
    const std::string text = said(line);
    // A single fwrite keeps other threads' stdio output out of the line.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void say(std::ostream& to, std::string_view line) { to << said(line) << std::flush; }

}  // namespace rt
