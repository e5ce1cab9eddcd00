#pragma once
#include <functional>
#include <string>

namespace eng {

// Plain text debug log lines. They go to stderr unless a sink is installed (tests capture them).
void log(const std::string& line);

// Installs a sink receiving every line instead of stderr; pass nullptr to restore stderr.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace eng
