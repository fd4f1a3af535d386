/*
 * Builds the resource table once, in the constructor, and afterwards answers lookups by linear
 * search through it and through the image's export table. A name argument may be text or a small
 * integer carried in the pointer itself, so a lookup tests for that before it reads any
 * characters. The pointers handed out point into this object's table or the image's own array, so
 * neither may go away while a caller holds one.
 */
#include "kernel/module.h"

#include "kernel/names.h"
#include "kernel/say.h"
#include "resource_block_format.h"

#include <cstdlib>
#include <cstring>

namespace rt {

namespace {

constexpr WORD INSTANCE_HANDLE = 0x1F06;

// Reads the resource block (formats/resource_block_format.h); returns false
// on any inconsistency. Names are matched upper-cased, whatever the block
// holds.
bool parse_resources(std::span<const uint8_t> block, std::vector<Resource>& out) {
    const std::optional<std::vector<formats::BlockEntry>> entries = formats::read_resource_block(block);
    if (!entries) return false;
    // An entry with a nonzero id gets an empty name, so find can tell the two kinds apart by the
    // id alone.
    for (const formats::BlockEntry& e : *entries)
        out.push_back({e.type, e.id, e.id == 0 ? ascii_uppercase(e.name) : std::string(), e.flags, e.data});
    return true;
}

}  // namespace

Module::Module(const ModuleImage& image) : m_image(image), m_instance(INSTANCE_HANDLE) {
    if (image.resources && image.resources_size &&
        !parse_resources({image.resources, image.resources_size}, m_resources)) {
        say("the module's resources are damaged and were not loaded");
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
        // Numbered resources have an empty name, so the test for id 0 keeps them out of a search
        // by name.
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
    // The procedure itself is the instance, so two instances of one procedure are the same pointer
    // and only the count tells them apart.
    ++m_instances[proc];
    return proc;
}

void Module::free_instance(FARPROC proc) {
    auto it = m_instances.find(proc);
    if (it == m_instances.end()) return;
    // The entry goes at zero, so a surplus free finds nothing and the count cannot wrap.
    if (--it->second == 0) m_instances.erase(it);
}

size_t Module::live_instances() const {
    size_t n = 0;
    for (const auto& [proc, count] : m_instances) n += count;
    return n;
}

}  // namespace rt
