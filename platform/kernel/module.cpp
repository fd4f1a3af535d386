#include "kernel/module.h"

#include "kernel/names.h"

#include <cstdio>
#include <cstring>

namespace rt {

namespace {

constexpr WORD INSTANCE_HANDLE = 0x1F06;

uint16_t read_u16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t read_u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Parses the resource block; returns false on any inconsistency.
bool parse_resources(std::span<const uint8_t> block, std::vector<Resource>& out) {
    constexpr size_t HEADER = 12, ENTRY = 20;
    if (block.size() < HEADER || std::memcmp(block.data(), "BRES", 4) != 0 || read_u32(block, 4) != 1) return false;
    const uint32_t count = read_u32(block, 8);
    if (count > (block.size() - HEADER) / ENTRY) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = HEADER + i * ENTRY;
        Resource r;
        r.type = read_u16(block, e);
        r.id = read_u16(block, e + 2);
        const uint32_t name_at = read_u32(block, e + 4);
        r.flags = read_u16(block, e + 8);
        const uint32_t data_at = read_u32(block, e + 12);
        const uint32_t size = read_u32(block, e + 16);
        if (data_at > block.size() || size > block.size() - data_at) return false;
        if (r.id == 0) {
            if (name_at == 0 || name_at >= block.size()) return false;
            const void* end = std::memchr(block.data() + name_at, 0, block.size() - name_at);
            if (!end) return false;
            r.name = ascii_uppercase(reinterpret_cast<const char*>(block.data() + name_at));
        }
        r.data = block.subspan(data_at, size);
        out.push_back(std::move(r));
    }
    return true;
}

}  // namespace

Module::Module(const ModuleImage& image) : m_image(image), m_instance(INSTANCE_HANDLE) {
    if (image.resources && image.resources_size &&
        !parse_resources({image.resources, image.resources_size}, m_resources)) {
        std::fprintf(stderr, "brivel: the module's resources are damaged and were not loaded\n");
        m_resources.clear();
    }
}

const Resource* Module::find(WORD type, LPCSTR name) const {
    if (!name) return nullptr;
    WORD id = 0;
    std::string upper;
    if (IS_INTRESOURCE(name)) {
        id = WORD(reinterpret_cast<uintptr_t>(name));
    } else if (name[0] == '#') {
        id = WORD(std::strtoul(name + 1, nullptr, 10));
    } else {
        upper = ascii_uppercase(name);
    }
    for (const Resource& r : m_resources) {
        if (r.type != type) continue;
        if (id ? r.id == id : (r.id == 0 && r.name == upper)) return &r;
    }
    return nullptr;
}

const ModuleExport* Module::export_by_proc(FARPROC proc) const {
    for (WORD i = 0; i < m_image.export_count; ++i)
        if (m_image.exports[i].proc == proc) return &m_image.exports[i];
    return nullptr;
}

const ModuleExport* Module::export_by_name(LPCSTR name) const {
    if (!name) return nullptr;
    for (WORD i = 0; i < m_image.export_count; ++i) {
        const ModuleExport& e = m_image.exports[i];
        if (IS_INTRESOURCE(name) ? e.ordinal == WORD(reinterpret_cast<uintptr_t>(name))
                                 : equal_ignoring_case(e.name, name))
            return &e;
    }
    return nullptr;
}

FARPROC Module::make_instance(FARPROC proc, HINSTANCE instance) {
    if (!proc || instance != m_instance || !export_by_proc(proc)) return nullptr;
    ++m_instances[proc];
    return proc;
}

void Module::free_instance(FARPROC proc) {
    auto it = m_instances.find(proc);
    if (it == m_instances.end()) return;
    if (--it->second == 0) m_instances.erase(it);
}

size_t Module::live_instances() const {
    size_t n = 0;
    for (const auto& [proc, count] : m_instances) n += count;
    return n;
}

}  // namespace rt
