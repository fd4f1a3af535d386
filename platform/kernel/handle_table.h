// A table of objects reached through 16-bit handles.
//
// Each kind of object (windows, device contexts, GDI objects, ...) has its
// own table and its own range of handle values, so that a handle of one
// kind never names an object of another and a stale handle is not reused at
// once (values are handed out round-robin within the range).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace rt {

template <class T> class HandleTable {
public:
    HandleTable(uint16_t first, uint16_t last) : m_first(first), m_last(last), m_next(first) {}

    // Stores `object` and returns its new handle value, or 0 when the range is full.
    uint16_t add(std::unique_ptr<T> object) {
        const uint32_t span = uint32_t(m_last) - m_first + 1;
        for (uint32_t tries = 0; tries < span; ++tries) {
            uint16_t value = m_next;
            m_next = (m_next == m_last) ? m_first : uint16_t(m_next + 1);
            if (!m_objects.contains(value)) {
                m_objects.emplace(value, std::move(object));
                return value;
            }
        }
        return 0;
    }
    T* find(uint16_t value) const {
        auto it = m_objects.find(value);
        return it == m_objects.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<T> remove(uint16_t value) {
        auto it = m_objects.find(value);
        if (it == m_objects.end()) return nullptr;
        std::unique_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }
    size_t size() const { return m_objects.size(); }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

private:
    std::map<uint16_t, std::unique_ptr<T>> m_objects;
    uint16_t m_first;
    uint16_t m_last;
    uint16_t m_next;
};

}  // namespace rt
