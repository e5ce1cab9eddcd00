// libFuzzer target for the JSON form of the save that `lumo-save build` reads (tools/fuzz.sh
// builds and runs it). Whatever the text, reading ends in a save or a message without a
// crash, a leak or undefined behaviour; a save that was read writes out as JSON that reads
// back the same, and as a file that the save reader takes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/save_file.h"
#include "platform/save_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto save = SaveDataFromJson(text, error);
    if (!save) {
        if (error.empty()) {
            std::fprintf(stderr, "rejected without a message\n");
            std::abort();
        }
        return 0;
    }
    const std::string json = SaveDataToJson(*save);
    auto again = SaveDataFromJson(json, error);
    if (!again || SaveDataToJson(*again) != json) {
        std::fprintf(stderr, "the JSON does not read back: %s\n", error.c_str());
        std::abort();
    }
    const auto bytes = SerializeSaveData(*save);
    if (bytes.size() <= kMaxSaveFileSize && !ParseSaveData(bytes, error)) {
        std::fprintf(stderr, "the file written from it does not read: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
