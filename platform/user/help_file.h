// Help files: the system's help texts, topics found by their context
// number, in a small text format of the help engine's own.
//
// A help file is text in code page 1252, one line at a time (LF, or CR LF):
//
//   # A line that starts with "#" is a comment.
//   @help 1
//   @title Control Panel Help
//
//   @topic 9000 The Screen-Saver Password
//   A paragraph is one or more lines of text; its lines are joined with a
//   space, and the page wraps it to the window's width.
//
//   A blank line ends a paragraph.
//   @heading A bold line of its own
//   - A line that starts with "- " is a list item; the lines under it
//     continue it until a blank line, a directive or the next item.
//   @jump 9000 The Screen-Saver Password
//   \# A leading backslash is dropped: it lets a text line start with
//   "#", "@", "- " or a backslash.
//
// "@help 1" must come before anything else but comments and blank lines;
// "@title" (optional, once) before the first topic: the file's own name,
// which the help window shows in its caption; text only inside a topic.
// "@jump NUMBER TEXT" is a line of its own that, chosen, shows the topic of
// that context number, which must be in the same file. Context numbers are
// decimal, 0 to 4294967295, each at most once in a file; the first topic is
// the file's contents. The file comes from outside, so the reader keeps to
// fixed limits and refuses anything else (a control character, an
// over-long line, an unknown directive, a jump to no topic) with the number
// of the line at fault.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

constexpr size_t MAX_HELP_FILE_BYTES = 1024 * 1024;
constexpr size_t MAX_HELP_LINE_BYTES = 1000;
constexpr size_t MAX_HELP_TITLE_BYTES = 200;
constexpr size_t MAX_HELP_PARAGRAPH_BYTES = 4000;
constexpr size_t MAX_HELP_TOPICS = 1000;

enum class ParagraphKind { TEXT, BULLET, HEADING, JUMP };

struct HelpParagraph {
    ParagraphKind kind = ParagraphKind::TEXT;
    std::string text;
    DWORD target = 0;  // a jump's topic
    bool operator==(const HelpParagraph&) const = default;
};

struct HelpTopic {
    DWORD context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

struct HelpFile {
    std::string title;              // may be empty
    std::vector<HelpTopic> topics;  // in file order, never empty
    const HelpTopic* find(DWORD context) const;
};

// A file read, or why it could not be: "line 7: ..." for a fault of one
// line, a sentence about the whole file otherwise.
struct HelpFileResult {
    std::optional<HelpFile> file;
    std::string error;
};

HelpFileResult parse_help_file(std::string_view bytes);
// Reads at most MAX_HELP_FILE_BYTES of a regular file, then parses it.
HelpFileResult read_help_file(const std::filesystem::path& path);

}  // namespace rt
