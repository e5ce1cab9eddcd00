#pragma once
namespace eng {
class GameObject;
}

// An opponent's horse in its rider's own colours, with the rider on its back.
void applyOpponentLook(eng::GameObject* opponent, int opponentIndex);
