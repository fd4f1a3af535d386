// The ELF64 section reader (see elf_section.h). Only the file header, the
// section header table, the section-name table and the asked-for section
// are read, each after its place has been checked to lie inside the file.
#include "desktop/elf_section.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::desktop {

namespace {

constexpr size_t FILE_HEADER_SIZE = 64;
constexpr size_t SECTION_HEADER_SIZE = 64;
constexpr uint8_t CLASS_32 = 1, CLASS_64 = 2;
constexpr uint8_t LITTLE_ENDIAN_DATA = 1, BIG_ENDIAN_DATA = 2;
constexpr uint32_t SECTION_WITHOUT_CONTENTS = 8;   // SHT_NOBITS
constexpr uint16_t EXTENDED_INDEX = 0xFFFF;        // SHN_XINDEX
constexpr uint16_t FIRST_RESERVED_INDEX = 0xFF00;  // SHN_LORESERVE
// Far more than any program's section names need; a larger table is
// damage, not something to allocate.
constexpr uint64_t MAX_NAMES_SIZE = 16u << 20;

bool inside(uint64_t offset, uint64_t size, uint64_t file_size) {
    // Compares by subtraction because offset + size could wrap around. With a file of 100 bytes,
    // offset 40 and size 2^64 - 30, the sum would wrap to 10 and pass, while 100 - 40 = 60 refuses
    // it. An empty range at the very end (offset 100, size 0) counts as inside.
    return offset <= file_size && size <= file_size - offset;
}

// An unsigned field of `width` bytes at `at`, in the file's byte order.
uint64_t field(std::span<const uint8_t> b, size_t at, size_t width, bool big_endian) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        // The bytes 01 02 give 0x0102 in a big-endian file and 0x0201 in a little-endian one. The
        // caller keeps at + width within `b`, and width at most 8.
        const uint64_t byte = b[at + i];
        v |= big_endian ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    return v;
}

struct SectionHeader {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

// Reads section headers on demand. It keeps a reference to the file, which must outlive it, and
// room() divides by the entry size, so that must not be zero; read_elf_section refuses anything
// below 64 before making a table.
class SectionTable {
public:
    SectionTable(const ByteSource& file, bool big_endian, uint64_t offset, uint16_t entry_size)
        : m_file(file), m_big_endian(big_endian), m_offset(offset), m_entry_size(entry_size) {}

    // How many entries fit between the table's start and the file's end.
    uint64_t room() const { return m_offset <= m_file.size() ? (m_file.size() - m_offset) / m_entry_size : 0; }

    bool read(uint64_t index, SectionHeader& out) const {
        // Keeps the product below from overflowing and the entry inside the file. With the table
        // at 1000, entries of 64 and a file of 1200 bytes, room() is 200 / 64 = 3: index 2 reads
        // bytes 1128 to 1191, index 3 is refused.
        if (index >= room()) return false;
        std::array<uint8_t, SECTION_HEADER_SIZE> b{};
        // Entries may be larger than 64 bytes: the declared size is the step from one to the next,
        // and only the first 64 bytes of each are read.
        if (!m_file.read(m_offset + index * m_entry_size, b)) return false;
        out.name = uint32_t(field(b, 0, 4, m_big_endian));
        out.type = uint32_t(field(b, 4, 4, m_big_endian));
        out.offset = field(b, 24, 8, m_big_endian);
        out.size = field(b, 32, 8, m_big_endian);
        out.link = uint32_t(field(b, 40, 4, m_big_endian));
        return true;
    }

private:
    const ByteSource& m_file;
    bool m_big_endian;
    uint64_t m_offset;
    uint16_t m_entry_size;
};

}  // namespace

bool MemoryBytes::read(uint64_t offset, std::span<uint8_t> out) const {
    if (!inside(offset, out.size(), m_bytes.size())) return false;
    std::memcpy(out.data(), m_bytes.data() + offset, out.size());
    return true;
}

FileBytes::FileBytes(const std::filesystem::path& path) {
    // Not blocking: a FIFO or a device given by mistake must not hang the
    // open; it is refused below as not a regular file.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        m_error = std::string("cannot open it: ") + std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_error = std::string("cannot open it: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        m_error = "not a regular file";
    } else {
        // The size is taken once, at opening, and read() checks against it from then on.
        m_size = uint64_t(st.st_size);
        return;
    }
    ::close(m_fd);
    // Marks the object as unopened, so that read() refuses and the destructor does not close the
    // descriptor a second time.
    m_fd = -1;
}

FileBytes::~FileBytes() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileBytes::read(uint64_t offset, std::span<uint8_t> out) const {
    if (m_fd < 0 || !inside(offset, out.size(), m_size)) return false;
    size_t done = 0;
    while (done < out.size()) {
        // pread may return fewer bytes than asked, so the loop goes on from `done` until the span
        // is full. It leaves the descriptor's file position alone, so reads do not depend on each
        // other.
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or the file shrank meanwhile
        done += size_t(n);
    }
    return true;
}

Result<std::string> read_elf_section(const ByteSource& file, std::string_view name,
                                                        size_t max_size) {
    const uint64_t file_size = file.size();
    std::array<uint8_t, FILE_HEADER_SIZE> h{};
    if (!file.read(0, std::span(h).first(4)) || std::memcmp(h.data(),
                                                            "\x7F"
                                                            "ELF",
                                                            4) != 0)
        return fail("not an ELF file");
    if (!file.read(0, h)) return fail("the ELF header is cut short");
    if (h[4] == CLASS_32) return fail("a 32-bit ELF file");
    if (h[4] != CLASS_64) return fail("unknown ELF class");
    if (h[5] != LITTLE_ENDIAN_DATA && h[5] != BIG_ENDIAN_DATA) return fail("unknown ELF byte order");
    if (h[6] != 1) return fail("unknown ELF version");

    const bool big_endian = h[5] == BIG_ENDIAN_DATA;
    const uint64_t table_offset = field(h, 40, 8, big_endian);
    const uint16_t entry_size = uint16_t(field(h, 58, 2, big_endian));
    const uint16_t count_field = uint16_t(field(h, 60, 2, big_endian));
    const uint16_t names_field = uint16_t(field(h, 62, 2, big_endian));
    if (table_offset == 0) return fail("the file has no section headers");
    if (entry_size < SECTION_HEADER_SIZE) return fail("damaged ELF header (section headers too small)");

    const SectionTable table(file, big_endian, table_offset, entry_size);
    const std::string beyond_end = "the section headers lie beyond the end of the file";
    // Section 0 carries the real count and name-table index when the
    // header's fields cannot hold them.
    SectionHeader first;
    if (!table.read(0, first)) return fail(beyond_end);
    const uint64_t count = count_field != 0 ? count_field : first.size;
    const uint64_t names_index = names_field == EXTENDED_INDEX ? first.link : names_field;
    if (count > table.room()) return fail(beyond_end);
    if (names_field >= FIRST_RESERVED_INDEX && names_field != EXTENDED_INDEX)
        return fail("damaged ELF header (section-name index)");
    if (names_index == 0 || names_index >= count) return fail("the file has no section names");

    SectionHeader names_header;
    if (!table.read(names_index, names_header)) return fail(beyond_end);
    if (names_header.type == SECTION_WITHOUT_CONTENTS || !inside(names_header.offset, names_header.size, file_size))
        return fail("the section names lie beyond the end of the file");
    if (names_header.size > MAX_NAMES_SIZE) return fail("the section-name table is too large");
    std::string names(size_t(names_header.size), '\0');
    if (!file.read(names_header.offset, std::span(reinterpret_cast<uint8_t*>(names.data()), names.size())))
        return fail("the section names cannot be read");

    const std::string section = std::string(name) + " section";
    for (uint64_t i = 1; i < count; ++i) {
        SectionHeader s;
        if (!table.read(i, s)) return fail(beyond_end);
        if (s.name >= names.size()) return fail("damaged section names");
        const size_t end = names.find('\0', s.name);
        if (end == std::string::npos) return fail("damaged section names");
        if (std::string_view(names).substr(s.name, end - s.name) != name) continue;

        if (s.type == SECTION_WITHOUT_CONTENTS) return fail("the " + section + " has no contents");
        if (!inside(s.offset, s.size, file_size)) return fail("the " + section + " lies beyond the end of the file");
        if (s.size > max_size) return fail("the " + section + " is too large");
        std::string contents(size_t(s.size), '\0');
        if (!file.read(s.offset, std::span(reinterpret_cast<uint8_t*>(contents.data()), contents.size())))
            return fail("the " + section + " cannot be read");
        return contents;
    }
    return fail("no " + section);
}

}  // namespace rt::desktop
