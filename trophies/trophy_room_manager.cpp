/*
 * Shows how often the active horse has won each tournament trophy. awake() finds that horse in the
 * save data and hands it to the profile card; start() runs the room's tutorial when the saved
 * tutorialState is 5, then asks for the ad banner. The "OpenTab" message repaints the nine cups
 * and the heading for the selected tab, counting from the horse kept in horseInfo_.
 */
#include "trophies/trophy_room_manager.h"

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/place_names.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "riding/tournament/tournament_rules.h"
#include "ui/tab.h"

using namespace eng;

// Both numbers index the tables, so they are checked first, and one outside 0..2 gives an empty
// string. Discipline 1 with medal 2 gives "Sprites/UI/trophy_cross_gold-half".
std::string TrophyRoomManager::trophySprite(int discipline, int medal) {
    static const char* const kDisciplines[] = {"race", "cross", "jumping"};
    static const char* const kMedals[] = {"bronze", "silver", "gold"};
    if (discipline < 0 || discipline > 2 || medal < 0 || medal > 2) return "";
    return std::string("Sprites/UI/trophy_") + kDisciplines[discipline] + "_" + kMedals[medal] + "-half";
}

TrophyRoomManager::TrophyRoomManager()
    : tournamentNames_{placenames::kRace, placenames::kCrossCountry, placenames::kShowJumping} {
    on("OpenTab", [this] { OpenTab(); });
    on("ShowHelp", [this] { showHelp(); });
}

void TrophyRoomManager::awake() {
    auto* c = LumoControl::control;
    if (!c || !c->saveData) return;
    // Without a match horseInfo_ stays null, and OpenTab() then counts zero for each trophy.
    for (const auto& h : c->saveData->horses)
        if (h && h->horseID == c->saveData->activeHorse) horseInfo_ = h;
    if (horseInfo_ && horseProfile)
        if (auto* card = horseProfile->getComponent<HorseProfile>()) card->setHorseInfo(horseInfo_);
}

void TrophyRoomManager::start() {
    auto* c = LumoControl::control;
    if (c && c->saveData && c->saveData->tutorialState == 5) {
        if (tutorial) tutorial->StartTutorial();
        // Moving on to 6 and saving keeps a later visit from starting the tutorial by itself
        // again.
        c->saveData->tutorialState += 1;
        c->Save();
    }
    adplacements::ShowBannerIfAllowed("Turnier_Pokalzimmer");
}

void TrophyRoomManager::OpenTab() {
    auto* tabs = getComponent<TabManager>();
    const int t = tabs ? tabs->selectedTabIndex : 0;
    // The order matters: the row index is also the difficulty passed to trophyAmount().
    const std::array<GameObject*, 3>* rows[] = {&trophiesEasy, &trophiesMedium, &trophiesHard};
    for (int d = 0; d < 3; ++d)
        for (int m = 0; m < 3; ++m) {
            GameObject* countLabel = (*rows[d])[m];
            if (!countLabel) continue;
            const int n = horseInfo_ ? tournament::trophyAmount(*horseInfo_, t, d, m) : 0;
            if (auto* text = countLabel->getComponent<TextRenderer>()) text->setText(std::to_string(n) + "x");
            GameObject* badge = countLabel->parent();
            // One win shows a full cup without a badge, three wins show "3x", and no win hides the
            // badge and fades the cup.
            if (badge) badge->setActive(n > 1);
            GameObject* cup = badge ? badge->parent() : nullptr;
            if (auto* r = cup ? cup->getComponent<SpriteRenderer>() : nullptr) {
                r->setColor({1, 1, 1, n != 0 ? 1.f : kFadedAlpha});
                // Each discipline has its own form of cup.
                if (t >= 0 && t < 3) r->setSprite(Resources::get().sprite(trophySprite(t, m)));
            }
        }
    if (t >= 0 && t < 3)
        if (auto* text = tournamentName ? tournamentName->getComponent<TextRenderer>() : nullptr)
            text->setText(tournamentNames_[t]);
}

void TrophyRoomManager::showHelp() {
    if (!tutorial) return;
    tutorial->quittable = true;
    tutorial->StartTutorial();
}
