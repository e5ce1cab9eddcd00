#pragma once
// The save graph as JSON, for support and tests: one object per record with the fields
// in declaration order, enumerations as numbers, lists as arrays of their elements, a
// missing string as null, every character outside printable ASCII as \uXXXX.
#include <memory>
#include <string>
#include <string_view>

#include "core/save_data.h"

// Compact JSON with a trailing newline.
std::string SaveDataToJson(const LumoSaveData& data);

// Reads that form back; every field must be present with its type and in its range.
// Null with a one-line reason in `error` otherwise.
std::shared_ptr<LumoSaveData> SaveDataFromJson(std::string_view json, std::string& error);
