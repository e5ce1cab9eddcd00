#pragma once
// Reader of MS-NRBF streams. The bytes come from disk and may be damaged or tampered
// with, so the reader trusts nothing: every length is checked against the bytes that are
// left before anything is allocated, object arrays store only their non-null slots,
// nesting is bounded, every reference must resolve to an object of a fitting kind, and
// every problem ends the read with a message instead of a crash.
#include <cstdint>
#include <span>
#include <string>

#include "platform/nrbf_graph.h"

namespace nrbf {

struct ReadOptions {
    int maxDepth = 32;  // objects written inline inside other objects
};

// Parses one serialized graph into `graph` (root set to the header's root object).
// Returns false with a one-line reason in `error` when the stream is not valid.
bool Read(std::span<const uint8_t> data, Graph& graph, std::string& error, const ReadOptions& options = {});

}  // namespace nrbf
