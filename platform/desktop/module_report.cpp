// Printing a module's identity (see module_report.h).
#include "desktop/module_report.h"

#include "desktop/module_file.h"
#include "kernel/codepage.h"

#include <algorithm>
#include <vector>

namespace rt::desktop {

namespace {

// Turns a module's facts into the text printed about it. describe_module builds one string from
// top to bottom: labelled header lines first, then the exports and the resources, each gathered as
// rows of cells and laid out by table() in one go, since a column's width is known only once its
// rows are all there. expected_version and memory_options put the raw EXETYPE text and the flag
// bits into words for it. The functions share no state and hand back new strings.
constexpr size_t LABEL_WIDTH = 18;

std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string labelled(std::string_view label, std::string_view value) {
    return padded(label, LABEL_WIDTH) + std::string(value) + "\n";
}

// The separator goes in only once `out` holds text, so none stands before the first word or after
// the last, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : std::string(separator)) + w;
    return out;
}

std::string type_in_words(const std::string& type) {
    if (type == "STRING") return "string table";
    if (type == "GROUP_ICON") return "icon group";
    std::string out = type;
    // Only A to Z are lowered, by arithmetic and not by locale, and underscores become blanks:
    // "FONT_DIR" would read "font dir".
    for (char& c : out) c = c == '_' ? ' ' : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return out;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rows of columns, each column as wide as its widest cell; the last column
// is not padded.
std::string table(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            // Rows may differ in length, so a column gets its width entry when the first row
            // reaches it.
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line = "  ";
        // The last cell brings no padding, but the one before it does: when the last is empty, as
        // for an export without notes, the blanks left at the end are cut below.
        for (size_t i = 0; i < row.size(); ++i) line += i + 1 < row.size() ? padded(row[i], widths[i] + 2) : row[i];
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string expected_version(std::string_view exetype) {
    const size_t blank = exetype.find(' ');
    if (blank == std::string_view::npos) return "3.00";
    const std::string_view version = exetype.substr(blank + 1);
    const size_t dot = version.find('.');
    const std::string_view major = version.substr(0, dot);
    const std::string_view minor = dot == std::string_view::npos ? "" : version.substr(dot + 1);
    // "WINDOWS 4" has no point, so major is "4", minor is empty and the result is 4.00. "3." has a
    // point with no digits after it, and "3.100" has too many, so both come back as they were
    // written.
    if (!all_digits(major) || major.size() > 2 || (dot != std::string_view::npos && !all_digits(minor)) ||
        minor.size() > 2)
        return std::string(version);
    // One digit after the point is tenths: 3.1 is 3.10.
    std::string hundredths = minor.empty() ? "00" : std::string(minor);
    if (hundredths.size() == 1) hundredths += '0';
    return std::string(major) + "." + hundredths;
}

std::string memory_options(uint16_t flags) {
    std::string out = flags & MEMORY_MOVEABLE ? "moveable" : "fixed";
    if (flags & MEMORY_PURE) out += ", pure";
    out += flags & MEMORY_DISCARDABLE ? ", discardable" : ", not discardable";
    out += flags & MEMORY_PRELOAD ? ", preloaded" : ", loaded on demand";
    return out;
}

std::string describe_module(const ModuleFacts& m) {
    std::string out;
    out += labelled("Name", m.name);
    // The description is held in code page 1252 and converted here; the name from saver_name()
    // below is UTF-8 already.
    out += labelled("Description", cp1252_to_utf8(m.description));
    const auto listed = saver_name(m);
    out += labelled("Screen saver",
                    listed ? "listed as \"" + *listed + "\""
                           : "no (the description does not begin with \"" + std::string(SAVER_PREFIX) + "\")");
    out += labelled("Executable type", m.exetype.empty() ? "not given" : m.exetype);
    out += labelled("Expects", "Windows " + expected_version(m.exetype));
    out += labelled("Processor mode", m.protected_mode ? "protected mode only" : "real or protected mode");
    out += labelled("Local heap", std::to_string(m.heap_size) + " bytes");
    out += labelled("Stack", std::to_string(m.stack_size) + " bytes");
    out += labelled("Code segment", m.code_options.empty() ? "default options" : joined(m.code_options, " "));
    out += labelled("Data segment", m.data_options.empty() ? "default options" : joined(m.data_options, " "));
    for (const SegmentFacts& s : m.segments)
        out += labelled("Segment", s.name + (s.class_name.empty() ? "" : ", class " + s.class_name) +
                                       (s.options.empty() ? "" : ": " + joined(s.options, " ")));
    out += labelled("Imports", m.imports.empty() ? "none listed" : joined(m.imports, ", "));

    out += "\nExports\n";
    std::vector<std::vector<std::string>> rows;
    for (const ExportFacts& e : m.exports) {
        std::vector<std::string> notes;
        if (e.internal != e.name) notes.push_back("procedure " + e.internal);
        if (e.resident_name) notes.push_back("resident name");
        if (e.no_data) notes.push_back("no data");
        rows.push_back({"@" + std::to_string(e.ordinal), e.name, joined(notes, ", ")});
    }
    out += rows.empty() ? "  none\n" : table(rows);

    out += "\nResources\n";
    // With this heading `rows` is never empty, so the test for "none" below has to ask m.resources
    // instead.
    rows = {{"Type", "Name or id", "Size", "Memory options"}};
    for (const ResourceFacts& r : m.resources) {
        // Blocks are counted from 1: id 3 holds strings 32 to 47. A resource with id 0 is shown by
        // its name and gets no range.
        std::string options = memory_options(r.flags);
        // A string table resource is a block of sixteen strings.
        if (r.type == "STRING" && r.id != 0)
            options += "; strings " + std::to_string((r.id - 1) * 16) + " to " + std::to_string((r.id - 1) * 16 + 15);
        rows.push_back({type_in_words(r.type), r.id ? std::to_string(r.id) : cp1252_to_utf8(r.name),
                        std::to_string(r.size) + " bytes", options});
    }
    out += m.resources.empty() ? "  none\n" : table(rows);
    return out;
}

}  // namespace rt::desktop
