#pragma once
// The pages of the parents' menu, written for grown-ups: the main page (voice switch, what
// the game is, how progress is saved, the links), the help page (how to play each part,
// the tour, importing a horse from the clipboard) and the privacy and advertising page.
#include <vector>

namespace eng {
class GameObject;
class World;
}  // namespace eng

enum class ParentMenuPage { Main = 0, Help = 1, Privacy = 2 };

// Builds the pages as children of the scrolling area, in page order; each page's content is
// centred on its object so that the scrolling rule shows its top first. Links and buttons
// whose address is empty are left out.
std::vector<eng::GameObject*> buildParentMenuPages(eng::World& w, eng::GameObject* scrollArea);
