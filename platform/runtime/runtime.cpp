/*
 * Hands m_user the display, module and GDI, which declaration order builds first.
 */
#include "runtime/runtime.h"

namespace rt {

Runtime::Runtime(std::unique_ptr<Display> display, const ModuleImage& image)
    : m_display(std::move(display)), m_module(image), m_user(*m_display, m_module, m_gdi) {}

Runtime::~Runtime() = default;

}  // namespace rt
