// libFuzzer target for the readers of the generated content's data files (tools/fuzz.sh
// builds and runs it): the map's places, the horse rig, the parents' links and the voice
// table. The first byte picks the reader, the rest is the file. A damaged file must end in
// a message (or, for the links, in no links), never in a crash, a hang or undefined
// behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "guidance/voice_lines.h"
#include "horse/horse_rig.h"
#include "map/map_layout.h"
#include "parents/parent_links.h"

namespace {
void mustExplain(bool ok, const std::string& error, const char* reader) {
    if (!ok && error.empty()) {
        std::fprintf(stderr, "%s refused a file without saying why\n", reader);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (data[0] % 4) {
    case 0: {
        MapLayout l;
        mustExplain(MapLayout::parse(text, l, error), error, "the map layout");
        break;
    }
    case 1: {
        HorseRig r;
        mustExplain(HorseRig::parse(text, r, error), error, "the horse rig");
        break;
    }
    case 2: {
        const ParentLinks links = ParentLinks::parse(text);
        (void)links.address(ParentLinks::kSiblingAppStore);
        break;
    }
    case 3: {
        std::unordered_map<std::string, std::string> table;
        mustExplain(VoiceLines::parse(text, table, error), error, "the voice table");
        break;
    }
    }
    return 0;
}
