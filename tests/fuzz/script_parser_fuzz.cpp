// libFuzzer target for the parser of end-to-end scripts (tools/fuzz.sh builds and runs
// it). Whatever the text, loading ends without a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/script_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    eng::ScriptDriver::get().loadText(text, error);
    return 0;
}
