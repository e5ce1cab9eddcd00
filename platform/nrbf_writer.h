#pragma once
// Writer of MS-NRBF streams that lays the records out the way the .NET BinaryFormatter
// does: objects in the order it meets them (breadth first from the root), ids from one
// counter shared with libraries and strings, strings inline at their first use, value
// types inline with negative ids, metadata of a class written once and then reused by id,
// typed arrays as binary array records, and runs of nulls folded.
#include <cstdint>
#include <vector>

#include "platform/nrbf_graph.h"

namespace nrbf {

// Serializes the graph reachable from `root`. Nodes are told apart by address: a node
// reached twice is written once and referenced after that.
std::vector<uint8_t> Write(const Node& root);

}  // namespace nrbf
