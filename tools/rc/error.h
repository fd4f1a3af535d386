// The one kind of failure the build tools report: a message tied to a place
// in a source file, printed as "file:line: message" ("file: message" when
// it concerns the whole file).
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

class Error : public std::runtime_error {
public:
    Error(std::string file, int line, const std::string& message)
        : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message),
          m_file(std::move(file)),
          m_line(line),
          m_message(message) {}

    const std::string& file() const { return m_file; }
    int line() const { return m_line; }
    const std::string& message() const { return m_message; }

private:
    std::string m_file;
    int m_line;
    std::string m_message;
};

}  // namespace rc
