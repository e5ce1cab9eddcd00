// Save speed with a large save (forty horses, 110 kB): turning the graph into the file's
// bytes, reading those bytes back into records (straight, and the long way through the
// general object graph, for comparison), a whole write to disk (temporary file, sync,
// rename), and what a Save costs the frame when the background writer takes the disk part.
// Each is repeated; the median is the figure to quote.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/save_file.h"
#include "platform/save_writer.h"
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

void BM_SaveWriteFortyHorsesThroughGraph(benchmark::State& state) {
    const auto data = fortyHorses();
    for (auto _ : state) {
        auto bytes = SerializeSaveDataThroughGraph(*data);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_SaveReadFortyHorsesThroughGraph(benchmark::State& state) {
    const auto& bytes = fortyHorsesBytes();
    std::string error;
    for (auto _ : state) {
        auto data = ParseSaveDataThroughGraph(bytes, error);
        benchmark::DoNotOptimize(data.get());
    }
}

// The main thread's part of a save: the bytes made and handed to the writer. The writer's
// disk work (measured above) runs beside it; it is waited for at the end only.
void BM_SaveHandOverFortyHorses(benchmark::State& state) {
    const auto data = fortyHorses();
    const auto dir = std::filesystem::temp_directory_path() / ("lumo-save-bench-w-" + std::to_string(::getpid()));
    {
        SaveWriter writer((dir / "saveData" / "save.dat").string());
        for (auto _ : state) writer.submit(SerializeSaveData(*data));
        writer.flush();  // after the timed loop
    }
    std::filesystem::remove_all(dir);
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
BENCHMARK(BM_SaveWriteFortyHorsesThroughGraph)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveReadFortyHorsesThroughGraph)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveHandOverFortyHorses)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveFileFortyHorses)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
