// lumo-save: looks into save files and makes them, for support and for tests.
//   lumo-save dump FILE        prints the save graph as JSON
//   lumo-save build JSON OUT   writes a save file from such JSON
// Bad input gets one line on stderr naming the problem and exit status 1; nothing is
// written then.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/save_file.h"
#include "platform/save_json.h"

namespace {

int usage() {
    std::cerr << "usage: lumo-save dump FILE | lumo-save build JSON OUT\n";
    return 1;
}

// One line, whatever the message carries.
int problem(const std::string& what) {
    std::string line = "lumo-save: " + what;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << line << "\n";
    return 1;
}

int dump(const std::string& path) {
    const SaveFileReadResult r = ReadSaveFile(path);
    switch (r.status) {
    case SaveFileReadResult::Status::Loaded: break;
    case SaveFileReadResult::Status::Missing: return problem("cannot open " + path + ": no such file");
    case SaveFileReadResult::Status::OpenFailed: return problem(r.error);
    case SaveFileReadResult::Status::ParseFailed: return problem(path + " is not a valid save file: " + r.error);
    }
    const std::string json = SaveDataToJson(*r.data);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : problem("cannot write the output");
}

int build(const std::string& jsonPath, const std::string& out) {
    std::FILE* f = std::fopen(jsonPath.c_str(), "rb");
    if (!f) return problem("cannot open " + jsonPath + ": " + std::strerror(errno));
    std::string text;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed) return problem("cannot read " + jsonPath + ": " + std::strerror(err));
    std::string error;
    auto data = SaveDataFromJson(text, error);
    if (!data) return problem(jsonPath + ": " + error);
    if (!WriteSaveFile(out, *data, error)) return problem(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "dump" && argc == 3) return dump(argv[2]);
    if (cmd == "build" && argc == 4) return build(argv[2], argv[3]);
    return usage();
}
