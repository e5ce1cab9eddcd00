// libFuzzer target for the save-file reader (tools/fuzz.sh builds and runs it).
// Whatever the bytes, reading must end in a save or an error message without a crash,
// a leak or undefined behaviour; the direct reader must agree with the graph reader; a save that was read must survive being written and
// read again unchanged; and the direct writer must give the graph writer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/save_file.h"
#include "platform/save_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error, slowError;
    auto save = ParseSaveData(std::span<const uint8_t>(data, size), error);
    // The direct reader only ever agrees with the general one.
    auto slow = ParseSaveDataThroughGraph(std::span<const uint8_t>(data, size), slowError);
    if (bool(save) != bool(slow) || (save && SaveDataToJson(*save) != SaveDataToJson(*slow))) {
        std::fprintf(stderr, "the direct reader and the graph reader disagree\n");
        std::abort();
    }
    if (!save) {
        if (error.empty()) {
            std::fprintf(stderr, "rejected without a message\n");
            std::abort();
        }
        return 0;
    }
    const std::string first = SaveDataToJson(*save);
    const std::vector<uint8_t> written = SerializeSaveData(*save);
    if (written != SerializeSaveDataThroughGraph(*save)) {
        std::fprintf(stderr, "the direct writer and the graph writer disagree\n");
        std::abort();
    }
    auto again = ParseSaveData(written, error);
    if (!again) {
        std::fprintf(stderr, "our own file does not read back: %s\n", error.c_str());
        std::abort();
    }
    if (SaveDataToJson(*again) != first) {
        std::fprintf(stderr, "the graph changed on a write and read\n");
        std::abort();
    }
    return 0;
}
