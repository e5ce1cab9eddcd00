/*
 * Writes log lines to one shared, replaceable sink, or to stderr while that is empty.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {
namespace {
std::function<void(const std::string&)>& sink() {
    // Constructed on first use, so logging during static initialisation still finds a valid
    // object.
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void log(const std::string& line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

}  // namespace eng
