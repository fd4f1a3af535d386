// The last profile failure and the stderr lines about unreadable files.
// See profile_report.h.
#include "kernel/profile_report.h"

#include "kernel/say.h"

#include <cstdint>
#include <map>

namespace rt {
namespace {

std::string g_last_failure;

// The input count: raised at every input, so that a failure said before
// it is said once more after it.
uint64_t g_inputs = 0;

struct Said {
    std::string reason;
    uint64_t inputs = 0;  // the input count when it was said
};

// The files whose read failure has been said, by path.
std::map<std::string, Said>& said() {
    static std::map<std::string, Said> files;
    return files;
}

}  // namespace

void profile_call_succeeded() {
    g_last_failure.clear();
}

void profile_call_failed(const ProfileFailure& failure) {
    g_last_failure = failure.where.string() + ": " + failure.reason;
}

const std::string& last_profile_failure() {
    return g_last_failure;
}

void profile_read_fine(const std::filesystem::path& path) {
    said().erase(path.string());
}

void profile_read_failed(const ProfileFailure& failure) {
    auto [it, first] = said().try_emplace(failure.where.string());
    if (!first && it->second.reason == failure.reason && it->second.inputs == g_inputs) return;
    it->second = {failure.reason, g_inputs};
    say("cannot read " + failure.where.string() + ": " + failure.reason + "; its settings count as unset");
}

void profile_input_arrived() {
    ++g_inputs;
}

}  // namespace rt
