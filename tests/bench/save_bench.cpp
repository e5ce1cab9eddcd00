// Save speed with a large save (forty horses, 110 kB): turning the graph into the file's
// bytes, reading those bytes back into records, and a whole Save to disk (temporary
// file, sync, rename). Each is repeated; the median is the figure to quote.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/save_file.h"
#include "tests/platform/save_test_util.h"

namespace {

const std::vector<uint8_t>& fortyHorsesBytes() {
    static const std::vector<uint8_t> bytes = savetest::readBytes(savetest::fixturePath("forty-horses.dat"));
    return bytes;
}
std::shared_ptr<LumoSaveData> fortyHorses() {
    std::string error;
    auto d = ParseSaveData(fortyHorsesBytes(), error);
    if (!d) throw std::runtime_error("forty-horses.dat: " + error);
    return d;
}

void BM_SaveWriteFortyHorses(benchmark::State& state) {
    const auto data = fortyHorses();
    for (auto _ : state) {
        auto bytes = SerializeSaveData(*data);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fortyHorsesBytes().size()));
}

void BM_SaveReadFortyHorses(benchmark::State& state) {
    const auto& bytes = fortyHorsesBytes();
    std::string error;
    for (auto _ : state) {
        auto data = ParseSaveData(bytes, error);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_SaveFileFortyHorses(benchmark::State& state) {
    const auto data = fortyHorses();
    const auto dir = std::filesystem::temp_directory_path() / ("lumo-save-bench-" + std::to_string(::getpid()));
    const std::string path = (dir / "saveData" / "save.dat").string();
    std::string error;
    for (auto _ : state)
        if (!WriteSaveFile(path, *data, error)) state.SkipWithError(error.c_str());
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SaveWriteFortyHorses)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveReadFortyHorses)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveFileFortyHorses)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
