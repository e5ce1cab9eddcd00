#pragma once
// The archive's buttons. Each sits beside a Button on its object and answers "ButtonPressed".
#include <string>

#include "engine/component.h"

namespace eng {
class GameObject;
class TextRenderer;
}  // namespace eng
class HorseArchive;
class HorseProfile;

// On the board's edge: slides the board of its parent object in or out.
class HorseArchiveBtn : public eng::Component {
public:
    HorseArchiveBtn();
};

// On the big card: opens the active horse in the horse box for care, then comes back here.
class HorseArchiveEditBtn : public eng::Component {
public:
    HorseArchiveEditBtn();
};

// On the new-horse slot: opens the horse creator, which comes back here with the new horse.
class HorseNewBtn : public eng::Component {
public:
    HorseNewBtn();
};

// The bin on a card: the card asks its archive to delete its horse.
class HorseDeleteBtn : public eng::Component {
public:
    HorseDeleteBtn();
    HorseProfile* horseProfile = nullptr;
};

// "Löschen" in the delete dialog: deletes the active horse and closes the dialog (the
// button's grandparent).
class DeleteHorseDeleteBtn : public eng::Component {
public:
    DeleteHorseDeleteBtn();
    HorseArchive* horseArchive = nullptr;
};

// "Zurück" in the delete dialog: closes the dialog (the button's grandparent).
class DeleteHorseBackBtn : public eng::Component {
public:
    DeleteHorseBackBtn();
};

// Opens the import dialog of the archive (found by the tag "HorseArchive" at start).
class HorseImportButton : public eng::Component {
public:
    HorseImportButton();
    HorseArchive* horseArchive = nullptr;
    void start() override;
};

// "Pferd holen" in the import dialog: fetches the horse from the clipboard, and the dialog's
// host says what happened. A short line in the dialog says it too, for when the voices are off.
class ImportButton : public eng::Component {
public:
    ImportButton();
    eng::GameObject* dialog = nullptr;
    eng::GameObject* badge = nullptr;
    HorseArchive* horseArchive = nullptr;  // found by the tag "HorseArchive" at start
    eng::TextRenderer* resultText = nullptr;

    static constexpr const char* kAddedClip = "02_horse_import_03_y";
    static constexpr const char* kNothingClip = "02_horse_import_04_y";
    static constexpr const char* kAlreadyThereClip = "02_horse_import_06_y";
    static constexpr const char* kAddedText = "Ein neues Pferd steht in deinem Stall!";
    static constexpr const char* kNothingText = "In der Zwischenablage ist kein Pferd.";
    static constexpr const char* kAlreadyThereText = "Dieses Pferd hast du schon.";

    void start() override;
    void onEnable() override;

private:
    void pressed();
};

// The cross of the import dialog: closes it.
class ImportHorseDialogCloseButton : public eng::Component {
public:
    ImportHorseDialogCloseButton();
    eng::GameObject* dialog = nullptr;
};
