#pragma once
#include "engine/component.h"

namespace eng { class GameObject; }

// The one modal overlay of a screen (object tagged "PinkOfDeath"): a full-screen sprite
// that dims everything behind a dialog and swallows the touches meant for it.
class PinkOfDeath : public eng::Component {
public:
    eng::GameObject* pinkOfDeathPink = nullptr;
    // Shows the overlay and closes the audiobook panel so it is never left open behind a dialog.
    void show();
    void hide();
    bool shown() const;

    // The overlay of the current scene (the object tagged "PinkOfDeath"), or null.
    static PinkOfDeath* find();
    // The overlay of the current scene, made from "Prefabs/UI/PinkOfDeath" when there is none.
    static PinkOfDeath* findOrCreate();
};

// A text object's sorting values, applied to its text renderer when it is created.
class UIText : public eng::Component {
public:
    std::string sortingLayerName;
    int sortingOrder = 0;
    void awake() override;
};

namespace eng { class TextRenderer; }

// Writes the application's version into a text: "{0}" is the version, "{1}" the build number.
class VersionViewerGitCommit : public eng::Component {
public:
    std::string versionStringFormat = "Version: {0} - {1}";
    eng::TextRenderer* text = nullptr;
    static constexpr const char* kBuildNumber = "2025080803";
    void awake() override;
};
