/*
 * Keeps one process-wide ordered list of layer names; a name's position is its sorting index.
 */
#include "engine/sorting_layers.h"

#include <algorithm>

namespace eng {
namespace {
std::vector<std::string>& layers() {
    static std::vector<std::string> l{"BG", "Default", "Interactive", "POD", "UI"};
    return l;
}
}  // namespace

// A name that is missing even as "Default" would give the list's size.
int SortingLayers::index(const std::string& name) {
    auto& l = layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it == l.end()) it = std::find(l.begin(), l.end(), std::string("Default"));
    return static_cast<int>(it - l.begin());
}

void SortingLayers::add(const std::string& name, const std::string& after) {
    auto& l = layers();
    if (std::find(l.begin(), l.end(), name) != l.end()) return;
    auto it = std::find(l.begin(), l.end(), after);
    // Inserting in the middle raises the index of the layers behind it by one.
    l.insert(it == l.end() ? l.end() : it + 1, name);
}

const std::vector<std::string>& SortingLayers::names() { return layers(); }

}  // namespace eng
