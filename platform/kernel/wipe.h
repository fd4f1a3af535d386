// Wiping memory that held a password, so that neither a freed block nor
// the unused end of a live one keeps the text for whoever reads the
// process's memory later.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// Zeroes the bytes; the compiler may not drop it as a dead store.
void wipe(void* data, std::size_t size);

// Zeroes the string's whole buffer, its capacity and not only its text,
// and leaves it empty.
void wipe(std::string& text);

}  // namespace rt
