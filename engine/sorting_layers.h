#pragma once
#include <string>
#include <vector>

namespace eng {

// Sorting layers, back to front: "BG", "Default", "Interactive", "POD", "UI".
class SortingLayers {
public:
    static int index(const std::string& name);  // unknown names sort as "Default"
    static void add(const std::string& name, const std::string& after);
    static const std::vector<std::string>& names();
};

}  // namespace eng
