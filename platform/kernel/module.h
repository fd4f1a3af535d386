// The program's module as the loader sees it: its identity, its export
// table and its resources, read from the module image that the build wrote.
//
// Callback instances are counted: MakeProcInstance only makes one for a
// procedure that the module exports, as the platform's loader only patches
// exported entry points; a procedure that was not exported gives null.
#pragma once

#include <windows.h>
#include <winmodule.h>

#include "kernel/installed.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace rt {

struct Resource {
    WORD type = 0;
    WORD id = 0;       // 0 when named
    std::string name;  // upper case; empty when numbered
    WORD flags = 0;
    std::span<const uint8_t> data;
};

class Module : public Installed<Module> {
public:
    // Reads the image; a damaged resource block leaves the module without
    // resources (and says why on stderr) rather than reading out of bounds.
    explicit Module(const ModuleImage& image);

    HINSTANCE instance() const { return m_instance; }
    const ModuleImage& image() const { return m_image; }
    std::string_view name() const { return m_image.name ? m_image.name : ""; }

    // A resource by type and by name or MAKEINTRESOURCE id ("#123" is id 123).
    const Resource* find(WORD type, LPCSTR name) const;
    const std::vector<Resource>& resources() const { return m_resources; }

    // Exports.
    const ModuleExport* export_by_proc(FARPROC proc) const;
    const ModuleExport* export_by_name(LPCSTR name) const;

    // Callback instances.
    FARPROC make_instance(FARPROC proc, HINSTANCE instance);
    void free_instance(FARPROC proc);
    size_t live_instances() const;

private:
    const ModuleImage& m_image;
    HINSTANCE m_instance;
    std::vector<Resource> m_resources;
    std::map<FARPROC, size_t> m_instances;
};

}  // namespace rt
