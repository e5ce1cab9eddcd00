/*
 * Finds earned task badges in the save and announces them one at a time. CheckNextAudiobookBadge()
 * takes the first badge that is earned but not yet done, marks it, opens the next locked chapter,
 * fills the dialog through show() and saves. The continue button closes the dialog and sends the
 * scene manager the same check again, so on the map several earned badges follow one another. The
 * done flag in the save is what keeps a badge from being announced twice.
 */
#include "audiobook/audiobook_badges.h"

#include <algorithm>
#include <cstdio>

#include "core/lumo_control.h"
#include "core/save_data.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace audiobookbadges {

namespace {

// Empty entries in the horse list are skipped, so the predicate gets a real horse each time.
template <class Pred>
int horsesWhere(const LumoSaveData& s, Pred p) {
    int n = 0;
    for (const auto& h : s.horses)
        if (h && p(*h)) ++n;
    return n;
}

int trophies(const HorseInfo& h, TrophyType t, int discipline = -1) { return h.TrophyCount(t, discipline); }

}  // namespace

// The answer is worked out from the save at each call and nothing is stored. The id is the badge's
// own id, not its position in the array. A save without progress data is read through kNone, which
// holds the default values.
bool conditionHolds(const LumoSaveData& s, int id) {
    static const AudiobookBadgeProgress kNone{};
    const AudiobookBadgeProgress& p = s.audiobookBadgeProgress ? *s.audiobookBadgeProgress : kNone;
    auto some = [&](auto pred) { return horsesWhere(s, pred) > 0; };
    switch (id) {
        case 0: return some([](const HorseInfo& h) { return trophies(h, TrophyType::Bronze) >= 1; });
        case 1: return p.smithVisits >= 10;
        case 2: return some([](const HorseInfo& h) { return trophies(h, TrophyType::Silver) >= 1; });
        case 3: return p.collectedApples >= 30;
        case 4: return some([](const HorseInfo& h) { return trophies(h, TrophyType::Gold) >= 1; });
        case 5: return some([](const HorseInfo& h) { return h.finishedRaces >= 20; });
        case 6: return p.jumpingWithoutCrash;
        case 7: return p.finishedLongTournament;
        // Three different horses: one horse that raced three times still counts once.
        case 8: return horsesWhere(s, [](const HorseInfo& h) { return h.finishedCub[0]; }) >= 3;
        case 9: return p.collectedCarrots >= 50;
        // The predicate accepts every horse, so this counts the filled places in the list.
        case 10: return horsesWhere(s, [](const HorseInfo&) { return true; }) >= 4;
        // Gold of all disciplines together, on one horse.
        case 11: return some([](const HorseInfo& h) { return trophies(h, TrophyType::Gold) >= 3; });
        case 12:
            // One horse must reach three trophies in each of the three disciplines: counts of 3, 3
            // and 2 fail, and two horses cannot fill each other's gaps.
            return some([](const HorseInfo& h) {
                for (int d = 0; d < 3; ++d)
                    if (trophies(h, TrophyType::Any, d) < 3) return false;
                return true;
            });
        case 13:
            return some([](const HorseInfo& h) { return h.finishedCub[0] && h.finishedCub[1] && h.finishedCub[2]; });
        case 14: {
            // Here the gold of all horses adds up, unlike case 11: horses with 4, 3 and 3 give 10,
            // which is enough.
            int gold = 0;
            for (const auto& h : s.horses)
                if (h) gold += trophies(*h, TrophyType::Gold);
            return gold >= 10;
        }
        case 15: return p.pickedUpAllPickups;
        default: return false;
    }
}

int nextFulfilledBadge(const LumoSaveData& s) {
    for (size_t i = 0; i < s.audiobookBadgeInfos.size(); ++i) {
        const auto& b = s.audiobookBadgeInfos[i];
        if (!b || b->done) continue;
        if (conditionHolds(s, b->id)) return static_cast<int>(i);
    }
    return -1;
}

// Changes the save in memory but does not write it; the caller has to save afterwards. Empty
// entries are passed over, so the index returned is the array position, counted from 0.
int unlockNextChapter(LumoSaveData& s) {
    for (size_t i = 0; i < s.audiobookChapters.size(); ++i) {
        auto& c = s.audiobookChapters[i];
        if (c && !c->unlocked) {
            c->unlocked = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string badgeIconPath(int badgeID, bool locked) {
    char buf[48];
    // Id 3, locked, gives badge_03_locked. The clamp turns an id outside the range into the
    // nearest picture number, so the two digits and the buffer suffice.
    std::snprintf(buf, sizeof buf, "Sprites/Audiobook/badge_%02d%s", std::clamp(badgeID, 0, 15), locked ? "_locked" : "");
    return buf;
}

std::string chapterPicturePath(int chapter) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Sprites/Audiobook/chapter_%02d", std::clamp(chapter, 0, kAudiobookChapterCount - 1));
    return buf;
}

const std::vector<std::string>& hintLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        // Gives ten names, the two voices side by side for each number: 01_y, 01_i, 02_y and so on
        // to 05_i.
        for (int i = 1; i <= 5; ++i)
            for (const char* key : {"y", "i"}) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "audiobook_chapter_hint%02d_%s", i, key);
                v.emplace_back(buf);
            }
        return v;
    }();
    return lines;
}

bool CheckNextAudiobookBadge(const MapDialogParts& parts) {
    // The archive is shown before anything is checked, so each early return below leaves it
    // visible, also after an earlier announcement had hidden it.
    if (parts.horseArchiveContainer) parts.horseArchiveContainer->setActive(true);
    LumoControl* c = LumoControl::control;
    if (!c || !c->saveData) return false;
    LumoSaveData& s = *c->saveData;
    const int index = nextFulfilledBadge(s);
    if (index < 0) return false;
    // During the tour the badges wait: nothing is marked, they come once it is through.
    if (s.tutorialState < 11) return false;

    if (parts.horseArchiveContainer) parts.horseArchiveContainer->setActive(false);
    if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    AudiobookBadgeInfo& badge = *s.audiobookBadgeInfos[index];
    if (parts.dialog) parts.dialog->setActive(true);
    if (parts.summary)
        if (auto* t = parts.summary->getComponent<TextRenderer>()) t->setText(badge.summary);
    // Must be set before the next check runs, or nextFulfilledBadge() would find this same badge
    // again.
    badge.done = true;
    const int chapter = unlockNextChapter(s);
    if (parts.dialog)
        if (auto* d = parts.dialog->getComponent<AudiobookBadgeDialog>()) d->show(badge.id, chapter);
    if (parts.badge)
        if (auto* eb = parts.badge->getComponent<ExplainBadge>()) eb->talk(hintLines(), parts.delegate, false);
    // Saved after both changes, so the done badge and the chapter it opened reach the save
    // together.
    c->Save();
    return true;
}

}  // namespace audiobookbadges

// ---- the dialog's pictures ----------------------------------------------------------

namespace {
void setSprite(GameObject* o, const std::string& path) {
    if (!o) return;
    if (auto* r = o->getComponent<SpriteRenderer>()) r->setSprite(Resources::get().sprite(scenekit::half(path)));
}
}  // namespace

void AudiobookBadgeDialog::show(int badgeID, int chapter) {
    shownBadge = badgeID;
    shownChapter = chapter;
    setSprite(badgeIcon, audiobookbadges::badgeIconPath(badgeID, false));
    // A chapter of -1 means that no locked chapter was left: the whole group is hidden and its
    // picture and label stay untouched.
    if (chapterGroup) chapterGroup->setActive(chapter >= 0);
    if (chapter >= 0) {
        setSprite(chapterPicture, audiobookbadges::chapterPicturePath(chapter));
        if (chapterLabel)
            if (auto* t = chapterLabel->getComponent<TextRenderer>()) t->setText("Kapitel " + std::to_string(chapter + 1));
    }
    if (auto* src = getComponent<AudioSource>()) {
        src->setClip(Resources::get().clip("Audio/SFX/badge_earned"));
        src->loop = false;
        src->play();
    }
}

void AudiobookBadgeDialog::update() {
    if (!Input::get().backPressed()) return;
    // Consumed before the message goes out, because the press can close this dialog and open the
    // next one within the same call.
    Input::get().consumeBack();
    if (GameObject* b = gameObject()->find("AudiobookDialogContinueBtn")) b->sendMessage("ButtonPressed");
}

// ---- continue -----------------------------------------------------------------------

AudiobookDialogContinueBtn::AudiobookDialogContinueBtn() { on("ButtonPressed", [this] { pressed(); }); }

void AudiobookDialogContinueBtn::pressed() {
    // Veil and dialog are closed before the message is sent. The check can show both again for the
    // next badge at once, and closing them afterwards would hide that new announcement.
    if (auto* pod = PinkOfDeath::find()) pod->hide();
    if (GameObject* dialog = gameObject()->parent()) dialog->setActive(false);
    // On the map the next earned badge follows straight away; other screens do not listen.
    if (GameObject* mgr = World::get().findWithTag("SceneManager")) mgr->sendMessage("CheckNextAudiobookBadge", {}, false);
}
