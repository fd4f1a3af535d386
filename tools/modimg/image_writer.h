// Writing the generated sources of a module image: a C++ file that defines
// g_module_image, and an assembler file that puts the resource block into
// the ELF section ".rsrc" and the module's facts into ".moddef".
#pragma once

#include "modimg/definition.h"
#include "rc/resource.h"

#include <string>
#include <vector>

namespace modimg {

// The .moddef text: the module-definition facts and the resource inventory
// (its format is described in image_writer.cpp).
std::string moddef_text(const ModuleDefinition& def, const std::vector<rc::Resource>& resources);

// The C++ source: includes <windows.h>, <winmodule.h> and `headers`, and
// defines g_module_image with the export table and the resource block,
// which the assembler source provides as `brivel_resource_block`.
std::string module_source(const ModuleDefinition& def, const std::vector<std::string>& headers, size_t resources_size,
                          const std::string& origin);

// The assembler source: the resource block, included from `block_path`, in
// section ".rsrc", and `moddef` in section ".moddef".
std::string assembler_source(const std::string& block_path, size_t block_size, const std::string& moddef,
                             const std::string& origin);

}  // namespace modimg
