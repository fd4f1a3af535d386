// A private profile file held in memory: parsed from its text, changed,
// and written back as text, so that every rule of the format is tested
// without touching the disk (profile_file.h does the disk).
//
// The format. A file is lines, ended by LF or CR LF (each line keeps its
// own end). A UTF-8 byte-order mark at its very start, as some editors
// write, is no part of the first line, and a change keeps it. "[Name]"
// starts a section; "key=value" is an entry of the section above it; a
// line starting with ";" is a comment; other lines, blank lines and
// anything before the first section belong to no entry.
// Blanks (spaces, tabs and stray carriage returns) around a section name,
// a key and a value are not part of them; no other byte is a blank: the
// byte 0xA0, which a stored password may hold, is part of the value. A value runs to the end
// of its line: a ";" or a "=" inside it is part of it. Sections and keys
// match without regard to case, by their code page 1252 upper case. When a
// name occurs twice, the first occurrence counts.
//
// Quotes. A value read back loses one pair of double quotes around it, so
// `key="a b"` reads as `a b`. So that every value reads back exactly as it
// was written, a write puts a value in quotes exactly when reading it bare
// would change it: when it starts and ends with a double quote, or starts
// or ends with a blank. The stored password, which may hold any byte from
// 0x21 to 0xFF but "=", "[" and "]", so always reads back byte for byte.
//
// Changes keep every other line, comment, blank line and line end byte for
// byte. A changed entry keeps its line's text up to its value. A new key
// goes after the last entry of its section (before the blank lines and
// comments that end it), or right after the header of a section without
// entries. A new section goes at the end of the file, after a blank line
// unless the file ends with one. New lines end as the file's first line
// does, LF in a new file; a last line without a line end gets one when a
// line is added after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Profile {
public:
    static Profile parse(std::string_view text);
    std::string serialise() const;

    // The first section of this name, if any, and its value of the key:
    // blanks trimmed, one pair of surrounding quotes removed.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The keys of the first section of this name, in file order.
    std::optional<std::vector<std::string>> keys(std::string_view section) const;
    // The names of all sections, in file order.
    std::vector<std::string> sections() const;

    // Sets the key's value, adding the section and the key as needed.
    // Refuses (returns false, changing nothing) what cannot be stored on
    // one line as itself: a line break anywhere, a "]" in the section name,
    // a key that is empty, holds "=" or starts with "[" or ";".
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of the key from the first section of this name.
    void remove_key(std::string_view section, std::string_view key);
    // Removes every section of this name: its header and all lines up to
    // the next section.
    void remove_section(std::string_view section);

private:
    enum class LineEnd : uint8_t { NONE, LF, CRLF };
    struct Line {
        std::string text;
        LineEnd end;
    };

    std::size_t find_section(std::string_view name) const;
    std::size_t section_end(std::size_t header) const;
    void insert_line(std::size_t at, std::string text);

    std::vector<Line> m_lines;
    LineEnd m_new_line_end = LineEnd::LF;
    bool m_byte_order_mark = false;
};

// A value as a profile integer: its leading decimal digits, with an
// optional minus, as an unsigned 16-bit number (arithmetic wraps at 65536,
// so "-1" gives 65535 and "65536" gives 0). A value that does not start
// with a digit (after the minus) gives the fallback.
uint16_t profile_int(std::string_view value, uint16_t fallback);

// A value as a number of the desktop's settings: its leading decimal digits
// ("600 ; ten minutes" is 600; no sign is read), the largest unsigned long
// when they say more; none when the value does not start with a digit.
std::optional<unsigned long> profile_number(std::string_view value);

}  // namespace rt
