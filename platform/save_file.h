#pragma once
// The save file: the LumoSaveData tree as an MS-NRBF object graph, mapped by class and
// member name in both directions, and the file access around it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/save_data.h"

// Library of the game's record classes in the file we write; any library name is read.
inline constexpr std::string_view kSaveLibraryName = "LumoGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A save of a few thousand horses stays far below this; anything larger is not ours.
inline constexpr size_t kMaxSaveFileSize = 8u << 20;

// The graph in `bytes`, or null with a one-line reason in `error` when the bytes are not
// a save graph rooted at a LumoSaveData (damaged, truncated, tampered, another class).
std::shared_ptr<LumoSaveData> ParseSaveData(std::span<const uint8_t> bytes, std::string& error);

// The file content for `data`, laid out as the reference serializer writes it. Missing
// sub-records (a null progress record, a horse without trophy table) are written as
// their defaults would be, so that whatever we write can be read back.
std::vector<uint8_t> SerializeSaveData(const LumoSaveData& data);

struct SaveFileReadResult {
    enum class Status { Loaded, Missing, OpenFailed, ParseFailed };
    Status status = Status::Missing;
    std::shared_ptr<LumoSaveData> data;  // Loaded only
    std::string error;                   // OpenFailed, ParseFailed: the reason
};
SaveFileReadResult ReadSaveFile(const std::string& path);

// Replaces the file at `path` so that a crash or power loss at any moment leaves either
// the old or the new content: the bytes go to a temporary file in the same directory,
// which is synced and then renamed over `path`. Creates the directory when needed.
// Returns false with the reason in `error`; the previous file is then untouched.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// SerializeSaveData + WriteFileAtomically.
bool WriteSaveFile(const std::string& path, const LumoSaveData& data, std::string& error);

// `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, as the
// reference runtime decodes strings.
std::string SanitizeUtf8(std::string_view text);
