#include "runtime/compose_table.h"

#include "kernel/environment.h"

namespace rt {

namespace {

// An empty table: Xlib reads no line of it.
constexpr const char* EMPTY_TABLE = "/dev/null";

}  // namespace

ComposeTableLeftOut::ComposeTableLeftOut(bool covering) {
    if (!covering) return;
    m_before = environment::raw(environment::COMPOSE_FILE);
    environment::set(environment::COMPOSE_FILE, EMPTY_TABLE);
    m_changed = true;
}

ComposeTableLeftOut::~ComposeTableLeftOut() {
    if (!m_changed) return;
    if (m_before)
        environment::set(environment::COMPOSE_FILE, *m_before);
    else
        environment::remove(environment::COMPOSE_FILE);
}

}  // namespace rt
