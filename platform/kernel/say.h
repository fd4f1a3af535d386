// One line for the person who started the program, on standard error (or
// on a stream the caller gives, such as a test's), after the program's name:
//
//     brivel: BRIVEL_SCREEN=12 is not a screen size such as 800x600
//
// Every program of the runtime says its lines through these, so that the
// name before the colon is written in one place. The name is "brivel" until
// the program sets its own (brivel-desktop does, first thing in main).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace rt {

// Sets the name that begins every line, for the rest of the process.
void set_program_name(std::string_view name);
const std::string& program_name();

// "name: line\n": the line as it stands (it ends without a newline).
std::string said(std::string_view line);

// Writes said(line) on standard error, or on `to`, and flushes it.
void say(std::string_view line);
void say(std::ostream& to, std::string_view line);

}  // namespace rt
