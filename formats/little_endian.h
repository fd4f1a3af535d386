// Little-endian fields, as every format here stores them: appended to a
// buffer, or read at an offset the caller has checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

inline void append16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void append32(std::vector<uint8_t>& out, uint32_t v) {
    append16(out, uint16_t(v));
    append16(out, uint16_t(v >> 16));
}
inline void put16(std::span<uint8_t> out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::span<uint8_t> out, size_t at, uint32_t v) {
    put16(out, at, uint16_t(v));
    put16(out, at + 2, uint16_t(v >> 16));
}
inline uint16_t get16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
inline uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(get16(b, at)) | uint32_t(get16(b, at + 2)) << 16;
}

}  // namespace formats
