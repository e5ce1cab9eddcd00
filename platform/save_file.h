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

// A horse's name holds at most this many characters wherever it enters the game (the
// keyboard, the clipboard import, the save reader), so that saves stay small.
inline constexpr size_t kMaxHorseNameLength = 40;
// `name` cut after kMaxHorseNameLength characters (whole UTF-8 sequences).
std::string LimitHorseName(std::string_view name);

// Temporary files of a save being written are named <save path><this><process>-<n>.
inline constexpr std::string_view kTemporarySuffix = ".tmp-";

// The graph in `bytes`, or null with a one-line reason in `error` when the bytes are not
// a save graph rooted at a LumoSaveData (damaged, truncated, tampered, another class).
std::shared_ptr<LumoSaveData> ParseSaveData(std::span<const uint8_t> bytes, std::string& error);
// The same, the long way: the bytes become an object graph of any record forms, which is
// then mapped to records. ParseSaveData reads the usual layout straight and leaves
// everything else to this; the tests hold the two to the same answers.
std::shared_ptr<LumoSaveData> ParseSaveDataThroughGraph(std::span<const uint8_t> bytes, std::string& error);

// The file content for `data`, laid out as the reference serializer writes it. Missing
// sub-records (a null progress record, a horse without trophy table) are written as
// their defaults would be, so that whatever we write can be read back.
std::vector<uint8_t> SerializeSaveData(const LumoSaveData& data);
// The same bytes, made the long way: the records become an object graph that the general
// MS-NRBF writer writes. Slower; it is the measure SerializeSaveData is checked against.
std::vector<uint8_t> SerializeSaveDataThroughGraph(const LumoSaveData& data);

struct SaveFileReadResult {
    enum class Status { Loaded, Missing, OpenFailed, ParseFailed };
    Status status = Status::Missing;
    std::shared_ptr<LumoSaveData> data;  // Loaded only
    std::string error;                   // OpenFailed, ParseFailed: the reason
};
// Only a regular file is opened, checked without blocking: a pipe, a device or a folder
// at the path is OpenFailed. Waits first for writes of this process to that path.
SaveFileReadResult ReadSaveFile(const std::string& path);

// Moves whatever is at `path` aside as "<path>.damaged-<YYYYMMDD-HHMMSS>" (a number added
// when that name is taken), so that a fresh save can be written without destroying the
// old file; renaming the copy back restores it. The oldest copies beyond
// kMaxDamagedCopies are removed. Returns false with the reason when nothing could be moved
// (the file must then not be overwritten); true with `keptAs` empty when nothing was there.
inline constexpr size_t kMaxDamagedCopies = 5;
bool MoveDamagedSaveAside(const std::string& path, std::string& keptAs, std::string& error);

// Removes temporary files that an interrupted write left beside `path`. Only safe while
// this process holds the data folder (DataFolderLock).
void RemoveStaleTemporaryFiles(const std::string& path);

// One copy of the game per data folder: an exclusive lock on "<dir>/lumo.lock", held for
// as long as the process runs.
enum class DataFolderLock { Held, AlreadyOpen, Unavailable };
// Unavailable: the lock file could not be made (a read-only folder); the reason in `error`.
DataFolderLock LockDataFolder(const std::string& dir, std::string& error);

// Replaces the file at `path` so that a crash or power loss at any moment leaves either
// the old or the new content: the bytes go to a temporary file in the same directory,
// which is synced and then renamed over `path`. Creates the directory when needed.
// The temporary file has a name of its own, created exclusively. Bytes larger than a save
// may be (kMaxSaveFileSize) are refused. Returns false with the reason in `error`; the
// previous file is then untouched.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// SerializeSaveData + WriteFileAtomically.
bool WriteSaveFile(const std::string& path, const LumoSaveData& data, std::string& error);

// `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, as the
// reference runtime decodes strings.
std::string SanitizeUtf8(std::string_view text);
