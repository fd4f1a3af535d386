// Helpers for reading the program's dumps, and the stored form of a
// password as the program computes it, shared by the scenario tests.
#pragma once

#include "scrnsave.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace scenario {

// The password as control.ini stores it: converted the program's own way.
inline std::string stored_password(const std::string& password) {
    char buf[PASSWORDBUF] = {};
    password.copy(buf, MAXPASSWORD);
    ConvertString(buf);
    return buf;
}

// The top-level windows of a dump of this class, front to back.
inline std::vector<nlohmann::json> windows_of(const nlohmann::json& dump, const std::string& cls) {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& w : dump["windows"])
        if (w["class"] == cls) out.push_back(w);
    return out;
}

// A window's child of this id, or null.
inline const nlohmann::json& child(const nlohmann::json& window, int id) {
    for (const nlohmann::json& c : window["children"])
        if (c["id"] == id) return c;
    static const nlohmann::json none;
    return none;
}

// The text of the message box in front, or "" when the front window is none.
inline std::string message_of(const nlohmann::json& dump) {
    for (const nlohmann::json& c : dump["windows"][0]["children"])
        if (c["class"] == "Static" && c["id"] == -1) return c["text"];
    return "";
}

}  // namespace scenario
