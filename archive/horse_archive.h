#pragma once
// The horse archive: a wooden board that slides in from the left edge of the screen and
// lists every horse of the save as a card in a scrolling two-column grid, followed by the
// new-horse slot (a stable door with a big plus). A tap on a card chooses the active horse;
// the big card beside the board opens the active horse in the horse box; the marked card's
// bin asks before the horse is deleted; and a horse whose looks a grown-up has copied to the
// clipboard can be fetched into the stable.
//
// The board's object carries this component and the tag "HorseArchive". Its parent is the
// holder that start() moves just past the left screen edge; the board's animator slides it
// in ("horse_archive_open") and out ("horse_archive_close"). The screen's manager hears
// "HorseArchiveOpens" when the board starts to open and "HorseArchiveClosed" once it is out.
//
// Everything of the archive is drawn on its own sorting layer above "UI", so the open board
// covers the screen's buttons; what has to show above it (its dialogs, a pointing hand of a
// tutorial) uses kLayer with an order of at least kAboveArchiveOrder.
#include <memory>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace eng { class GameObject; }
class HorseProfile;

// Where the big card of the active horse lies on the board's object and how big it is,
// for a screen `halfWidth` world units wide on each side of its middle.
struct ProfilePlace {
    float x, y, scale;
};
ProfilePlace activeProfilePlace(float halfWidth);

// What a clipboard import did.
enum class HorseImportResult {
    Added,            // a new horse is in the stable
    NothingReadable,  // the clipboard held no horse (empty, not one JSON object, wrong types, too long)
    AlreadyThere,     // a horse with exactly these looks and this name is already in the stable
};

class HorseArchive : public eng::Component {
public:
    HorseArchive();

    eng::GameObject* scrollArea = nullptr;          // the list (a vertical MenuContainer)
    eng::GameObject* activeHorseProfile = nullptr;  // the big card; replaced at start
    bool alwaysShowProfile = false;
    eng::GameObject* deleteHorseDialog = nullptr;
    eng::GameObject* deleteHorseBadge = nullptr;
    eng::GameObject* importHorseDialog = nullptr;
    eng::GameObject* importHorseBadge = nullptr;
    bool open = false;
    float camHalfWidth = 13.655f;
    float camHalfHeight = 7.68f;

    void openClose();
    void fillWithHorses();
    void clear();
    void MarkHorseProfile(eng::GameObject* card);
    void DeleteHorseProfile(eng::GameObject* card);
    void DeleteSelectedHorse();
    void OpenHorseImportDialog();
    HorseImportResult ImportHorseFromClipboard();

    void start() override;
    void update() override;

    // The archive's sorting layer (right above "UI") and the lowest order that shows above
    // every card and the board.
    static constexpr const char* kLayer = "Archive";
    static constexpr int kAboveArchiveOrder = 200;
    // Grid of the list, local to the list before it is centred.
    static constexpr float kColumnX = 3.055f;
    static constexpr float kFirstRowY = -5.54f;
    static constexpr float kRowStep = 10.08f;
    static constexpr float kListWidth = 12.6f;
    // How far (world units) beyond the screen's top and bottom edges cards stay switched on.
    static constexpr float kActiveMargin = 5.46f;
    // The board is 13.67 wide; its holder waits this far left of the screen's left edge.
    static constexpr float kPanelHalfWidth = 6.835f;
    static constexpr float kCloseSeconds = 0.25f;

    // Puts every renderer in `o`'s tree on the archive's layer (cards are built on "UI").
    static void putOnArchiveLayer(eng::GameObject* o);

private:
    eng::Routine finishClosing();
    void showOnBigCard(const std::shared_ptr<HorseInfo>& horse);
    void refreshBigCard();
    void tellSceneManager(const char* message);
    eng::RoutineHandle closing_;
};
