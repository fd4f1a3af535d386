// Reading one section of an ELF64 file, the form of the runtime's program
// files, without loading or mapping it.
//
// Every offset and size that the file states is checked against the file's
// real size before it is used, so a truncated, damaged or hostile file
// gives a reason rather than a read outside the file. The bytes come
// through ByteSource, so that the same reader serves a file on disk and a
// buffer in memory.
#pragma once

#include "kernel/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace rt::desktop {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Fills `out` from `offset`; false when the bytes are not all there.
    virtual bool read(uint64_t offset, std::span<uint8_t> out) const = 0;
};

class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes.size(); }
    bool read(uint64_t offset, std::span<uint8_t> out) const override;

private:
    std::span<const uint8_t> m_bytes;
};

// A regular file, opened for reading; `error()` says why it could not be.
class FileBytes : public ByteSource {
public:
    explicit FileBytes(const std::filesystem::path& path);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const std::string& error() const { return m_error; }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, std::span<uint8_t> out) const override;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    std::string m_error;
};

// The contents of the section called `name`, at most `max_size` bytes long.
Result<std::string> read_elf_section(const ByteSource& file, std::string_view name, size_t max_size);

}  // namespace rt::desktop
