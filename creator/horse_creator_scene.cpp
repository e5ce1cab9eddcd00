// The scene "HorseCreator": a bright stable yard with the new horse large in the middle,
// the wooden drawer of colours, manes and tails along the bottom with its three tabs, a
// big OK on the right, back at the top right, the host badge, and the name dialog with a
// large German keyboard. Laid out for the reference half width 13.655; things that belong
// to a screen edge keep their distance to it on wider or narrower windows.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "creator/creator_tutorial_hand.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_manager.h"
#include "creator/horse_name_input.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);

// Horse: feet on the yard's sand just above the drawer, big enough to tap every part.
constexpr Vec3 kHorseAt{1.4f, -3.05f, 0};
constexpr float kHorseScale = 1.6f;
// Where the horse's mane begins, left of its neck, in horse units from its origin: the
// caption beside the host ends before it.
constexpr float kManeLeft = 0.95f;

// On a window narrower than the reference (down to 4:3) the horse steps a little to the
// right and becomes a little smaller, so its head sinks out of the caption's way and the
// caption keeps room to its left; the nose still ends before the OK button.
struct HorsePlace {
    Vec3 at;
    float scale;
};
HorsePlace horsePlace(float halfWidth) {
    constexpr float kNarrowHalfWidth = 7.68f * 4.f / 3.f;
    const float t = std::clamp((kReferenceHalfWidth - halfWidth) / (kReferenceHalfWidth - kNarrowHalfWidth), 0.f, 1.f);
    return {{kHorseAt.x + 0.5f * t, kHorseAt.y, 0}, kHorseScale - 0.22f * t};
}
// Drawer along the bottom edge; the strip of cards lies in it.
constexpr float kDrawerY = -7.68f + 4.18f / 2;
constexpr float kStripY = -5.25f;
constexpr float kStripHeight = 3.8f;
constexpr float kTabY = kDrawerY + 2.05f;

// Moves an object placed for the reference layout so it keeps its distance to the left
// (side -1) or right (side +1) screen edge.
void keepToEdge(GameObject* o, int side) {
    Vec3 p = o->transform().localPosition();
    p.x += side * (currentHalfWidth() - kReferenceHalfWidth);
    o->transform().setLocalPosition(p);
}

GameObject* makeTapper(World& w) {
    // Behind everything: the horse's outlines carry no gesture, so a touch on the horse
    // (or beside it) lands here and the manager looks at what lies under the finger.
    GameObject* o = w.create("Tapper");
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSortingLayer("BG");
    r->setSortingOrder(-50);
    o->addComponent<BoxCollider2D>()->setSize({80, 40});
    o->addComponent<TapGesture>();
    return o;
}

GameObject* makeDrawer(World& w, HorseCreatorContainer*& container) {
    GameObject* tray = scenekit::sprite(w, nullptr, "Drawer", "Sprites/UI/drawer", {0, kDrawerY, 0}, "Interactive", 0);
    if (auto* r = tray->getComponent<SpriteRenderer>(); r && r->sprite()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {std::max(r->sprite()->size().x, 2 * currentHalfWidth() + 0.6f), r->sprite()->size().y};
    }

    GameObject* strip = w.create("StickerMenuContainer");
    strip->setTag("StickerMenuContainer");
    strip->transform().setLocalPosition({0, kStripY, 0});
    auto* sr = strip->addComponent<SpriteRenderer>();  // draws nothing; ranks the strip's touches
    sr->setSortingLayer("Interactive");
    sr->setSortingOrder(1);
    strip->addComponent<BoxCollider2D>()->setSize({2 * kReferenceHalfWidth, kStripHeight});
    strip->addComponent<PanGesture>();
    container = strip->addComponent<HorseCreatorContainer>();
    container->doubleRowed = false;
    container->tabs = {ItemTypeCountRelation{HorseCreatorItemType::Color, 30},
                       ItemTypeCountRelation{HorseCreatorItemType::Mane, 8},
                       ItemTypeCountRelation{HorseCreatorItemType::Tail, 8}};

    GameObject* tabsObj = w.create("Tabs");
    auto* tm = tabsObj->addComponent<TabManager>();
    tm->selectedTabIndex = 0;
    tabsObj->addComponent<HorseCreatorTabManager>();
    const char* names[] = {"Tab_Colors", "Tab_Mane", "Tab_Tail"};
    const char* art[] = {"colors", "mane", "tail"};
    for (int i = 0; i < 3; ++i) {
        GameObject* t = w.create(names[i], tabsObj);
        t->transform().setLocalPosition({-12.0f + 2.8f * i, kTabY, 0});
        // The whole tab is one touch target (its two pictures differ a little in height).
        auto* col = t->addComponent<BoxCollider2D>();
        col->setSize({2.6f, 1.9f});
        col->offset = {0, 0.95f};
        auto* tab = t->addComponent<Tab>();
        tab->tabIndex = i;
        tab->tabManager = tabsObj;
        tab->tabBackground =
            scenekit::sprite(w, t, "Off", std::string("Sprites/UI/tab_") + art[i] + "_off", {}, "Interactive", 2);
        tab->selectedTabBackground =
            scenekit::sprite(w, t, "On", std::string("Sprites/UI/tab_") + art[i] + "_on", {}, "Interactive", 3);
    }
    return strip;
}

GameObject* key(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 at,
                HorseNameInput* input, HorseNameKey::Kind kind, const std::string& letter, Vec2 slicedSize = {}) {
    // The collider comes first, so the button keeps it (sized to the whole key).
    GameObject* k = scenekit::sprite(w, parent, name, sprite, at, "UI", 30);
    auto* r = k->getComponent<SpriteRenderer>();
    auto* col = k->addComponent<BoxCollider2D>();
    if (slicedSize.x > 0) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = slicedSize;
        col->setSize(slicedSize);
    } else if (r->sprite()) {
        col->setSize(r->sprite()->size());
    }
    k->addComponent<Button>();
    auto* hk = k->addComponent<HorseNameKey>();
    hk->kind = kind;
    hk->letter = letter;
    hk->input = input;
    if (kind == HorseNameKey::Kind::Letter) {
        GameObject* t = scenekit::text(w, k, "Label", letter, {0, 0.07f, 0}, 0.72f, "UI", 31);
        t->getComponent<TextRenderer>()->color = kInk;
    }
    return k;
}

struct NameDialog {
    GameObject* root;
    GameObject* input;
    GameObject* badge;
    GameObject* dice;
    GameObject* portrait;
};

// The name dialog: a title, the horse's picture, the name field with the dice and the OK
// beside it, and a big keyboard whose keys a small finger hits: 80 px on a 1280 x 720
// window and as large on every other window, measured by its shorter side.
NameDialog makeNameDialog(World& w) {
    NameDialog d{};
    d.root = w.create("HorseNameDialog");
    constexpr float kPanelW = 23.4f, kPanelTop = 6.1f;

    // The default buttons (top left) and back (top right) are drawn above the dialog and
    // stay usable, so the panel lies below their bar and, on narrow windows, shrinks to fit.
    const float hw = currentHalfWidth();
    constexpr float kGap = 0.2f;
    constexpr float kBarBottom = 5.45f;  // lower end of the buttons' bar
    constexpr float kBottom = -7.6f;     // the window's lower edge, a little inside
    const float fitWidth = std::min(1.f, (2 * hw - 2 * kGap) / kPanelW);

    // German keyboard: QWERTZ in rows of ten, the umlauts and ß at the ends, and a last row
    // with a wide space bar and delete. Rows of ten let the keys grow enough on a 4:3 window,
    // where the panel is fitted narrower: the keys then grow inside it to keep their size on
    // the screen, and the panel grows taller for them.
    struct K {
        const char* name;
        const char* letter;
    };
    const std::vector<std::vector<K>> rows = {
        {{"Q", "Q"}, {"W", "W"}, {"E", "E"}, {"R", "R"}, {"T", "T"}, {"Z", "Z"}, {"U", "U"}, {"I", "I"}, {"O", "O"},
         {"P", "P"}},
        {{"A", "A"}, {"S", "S"}, {"D", "D"}, {"F", "F"}, {"G", "G"}, {"H", "H"}, {"J", "J"}, {"K", "K"}, {"L", "L"},
         {"UE", "Ü"}},
        {{"Y", "Y"}, {"X", "X"}, {"C", "C"}, {"V", "V"}, {"B", "B"}, {"N", "N"}, {"M", "M"}, {"OE", "Ö"},
         {"AE", "Ä"}, {"SZ", "ß"}},
    };
    constexpr float kKeyArtW = 1.3f, kKeyArtH = 1.4f, kDeleteArtW = 2.4f;
    // A little over the smallest size, so rounding never takes a key below it.
    const float keyScale = std::max(1.34f, (MinTouchSize::kMinWorld + 0.03f) / (kKeyArtW * fitWidth));
    const float keyW = kKeyArtW * keyScale, keyH = kKeyArtH * keyScale;
    const float pitchX = keyW + 0.2f, pitchY = keyH + 0.15f;
    const auto column = [&](float c) { return (c - 4.5f) * pitchX; };
    const float topRowY = 2.5f - keyH / 2;  // just under the name row
    const float lastRowY = topRowY - 3 * pitchY;
    const float panelH = std::max(12.2f, kPanelTop - (lastRowY - keyH / 2 - 0.35f));
    const float k = std::min(fitWidth, (kBarBottom - kGap - kBottom) / panelH);
    const float panelCenterY = kPanelTop - panelH / 2;

    GameObject* panel =
        scenekit::sprite(w, d.root, "Panel", "Sprites/UI/dialog_panel_l", {0, panelCenterY, 0}, "UI", 20);
    if (auto* r = panel->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {kPanelW, panelH};
    }
    auto* title = scenekit::text(w, d.root, "Title", "Wie soll dein Pferd heißen?", {0, 5.15f, 0}, 0.8f, "UI", 22)
                      ->getComponent<TextRenderer>();
    title->color = Color::rgb8(0xdc, 0x5f, 0x93);

    // The horse being named looks on from the left end of the name row.
    d.portrait = w.instantiate("Prefabs/Horse/HorsePortrait", d.root);
    if (d.portrait) {
        d.portrait->setName("HorseNamePortrait");
        d.portrait->transform().setLocalPosition({-9.7f, 3.55f, 0});
        d.portrait->transform().setLocalScale({0.62f, 0.62f, 1});
    }

    // The field: the name grows to the right from its left end.
    d.input = w.create("HorseNameInput", d.root);
    d.input->transform().setLocalPosition({-1.7f, 3.55f, 0});
    GameObject* field = scenekit::sprite(w, d.input, "Field", "Sprites/UI/name_field", {}, "UI", 21);
    if (auto* r = field->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {10.6f, 1.7f};
    }
    GameObject* label = scenekit::text(w, d.input, "Name", "", {-4.8f, 0.02f, 0}, 0.9f, "UI", 23);
    auto* lr = label->getComponent<TextRenderer>();
    lr->alignment = TextRenderer::Align::Left;
    lr->color = kInk;
    lr->maxWidth = 0;
    GameObject* caret = scenekit::sprite(w, d.input, "Caret", "Sprites/UI/pod_square", {-4.7f, 0, 0}, "UI", 23);
    caret->transform().setLocalScale({0.09f, 0.85f, 1});
    caret->getComponent<SpriteRenderer>()->setColor(kInk);
    auto* input = d.input->addComponent<HorseNameInput>();
    input->label = lr;
    input->caret = caret;

    // The dice suggests a name: a child who cannot spell yet still gets a real one.
    d.dice = scenekit::button(w, d.root, "HorseNameDiceBtn", "Sprites/UI/btn_dice", {5.75f, 3.55f, 0}, "UI", 24);
    d.dice->transform().setLocalScale({1.05f, 1.05f, 1});
    d.dice->addComponent<HorseNameDiceBtn>()->input = input;
    d.dice->addComponent<MinTouchSize>();  // the dialog is fitted smaller on narrow windows

    GameObject* ok = scenekit::button(w, d.root, "HorseNameOKBtn", "Sprites/UI/btn_ok", {8.95f, 3.55f, 0}, "UI", 24);
    ok->addComponent<HorseNameOKBtn>();
    input->submitButton = ok;

    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const K& kk = rows[r][c];
            GameObject* key_ = key(w, d.root, std::string("Key_") + kk.name, "Sprites/UI/key",
                                   {column(float(c)), topRowY - float(r) * pitchY, 0}, input,
                                   HorseNameKey::Kind::Letter, kk.letter);
            key_->transform().setLocalScale({keyScale, keyScale, 1});
        }
    // The last row: the two columns on the left stay free for the host, the space bar takes
    // the next six, delete the last two.
    key(w, d.root, "Key_Space", "Sprites/UI/key_wide", {(column(2) + column(7)) / 2, lastRowY, 0}, input,
        HorseNameKey::Kind::Space, "", {6 * keyW + 5 * 0.2f, keyH});
    GameObject* del = key(w, d.root, "Key_Delete", "Sprites/UI/key_delete", {(column(8) + column(9)) / 2, lastRowY, 0},
                          input, HorseNameKey::Kind::Delete, "");
    del->transform().setLocalScale({(2 * keyW + 0.2f) / kDeleteArtW, keyScale, 1});

    const Vec3 at{0, (kBarBottom - kGap + kBottom) / 2 - panelCenterY * k, 0};
    d.root->transform().setLocalPosition(at);
    d.root->transform().setLocalScale({k, k, 1});

    // Yola or Ilvy praise the horse and ask for its name from the free corner of the last
    // row, at full size wherever the panel went, low enough to leave the letters uncovered.
    d.badge = w.instantiate("Prefabs/UI/ExplainBadge", d.root);
    d.badge->setName("HorseNameBadge");
    const Vec3 badgeAt{std::max(at.x + column(0.5f) * k, -hw + 1.55f), -7.68f + 1.55f, 0};
    d.badge->transform().setLocalPosition({(badgeAt.x - at.x) / k, (badgeAt.y - at.y) / k, 0});
    d.badge->transform().setLocalScale({1 / k, 1 / k, 1});
    d.root->setActive(false);
    return d;
}

// One pointing hand of the tutorial, hidden until its time comes.
GameObject* hint(World& w, const std::string& name, const std::string& from, Vec3 fromOffset, const std::string& to,
                 Vec3 toOffset, bool withBlob) {
    GameObject* o = w.create(name);
    o->addComponent<TutorialAnimation>();
    auto* h = o->addComponent<CreatorTutorialHand>();
    h->fromTarget = from;
    h->fromOffset = fromOffset;
    h->toTarget = to;
    h->toOffset = toOffset;
    h->ring = scenekit::sprite(w, o, "Ring", "Sprites/UI/tutorial_ring", {}, "UI", 64);
    if (withBlob) {
        h->blob = scenekit::sprite(w, o, "Blob", "Sprites/UI/color_swatch_drag", {0, 0, 0}, "UI", 65);
        h->blob->getComponent<SpriteRenderer>()->setColor(Color::rgb8(0x65, 0x45, 0x33));
    }
    h->hand = scenekit::sprite(w, o, "Hand", "Sprites/UI/tutorial_hand", {}, "UI", 66);
    h->hand->transform().setLocalScale({1.25f, 1.25f, 1});
    return o;
}

void buildHorseCreator(World& w) {
    scenekit::camera(w);
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<HorseCreatorManager>();
    scenekit::background(w, "Sprites/Backgrounds/bg_creator");

    mgr->tapper = makeTapper(w);

    const HorsePlace place = horsePlace(currentHalfWidth());
    GameObject* horse = w.instantiate("Prefabs/Horse/Horse");
    if (horse) {
        horse->setName("Horse");
        horse->transform().setLocalPosition(place.at);
        horse->transform().setLocalScale({place.scale, place.scale, 1});
    }
    mgr->horse = horse;

    HorseCreatorContainer* container = nullptr;
    mgr->menu = makeDrawer(w, container);

    // Home, audiobook and help sit in the top left corner, so back goes to the top right.
    w.instantiate("Prefabs/General/DefaultButtons");
    GameObject* back = scenekit::button(w, nullptr, "BackBtn", "Sprites/UI/btn_back", {12.4f, 6.35f, 0});
    back->addComponent<HorseCreatorBackBtn>();
    keepToEdge(back, +1);
    mgr->backBtn = back;

    GameObject* ok = scenekit::button(w, nullptr, "OKBtn", "Sprites/UI/btn_ok", {11.6f, -0.6f, 0});
    ok->transform().setLocalScale({1.4f, 1.4f, 1});
    ok->addComponent<HorseCreatorOKBtn>();
    keepToEdge(ok, +1);
    mgr->okBtn = ok;

    GameObject* help = w.instantiate("Prefabs/UI/ExplainBadge");
    help->setName("HelpBadge");
    help->transform().setLocalPosition({-11.7f, 3.6f, 0});
    keepToEdge(help, -1);
    // The caption opens to the right of the badge. On a narrow window the badge keeps to
    // the left edge while the horse keeps near the middle, so the caption wraps narrower
    // and ends before the horse's mane instead of covering it.
    if (auto* b = help->getComponent<ExplainBadge>(); b && b->captionText && b->captionText->maxWidth > 0) {
        const float maneLeft = place.at.x + kManeLeft * place.scale;
        const float bubbleLeft = help->transform().localPosition().x + 1.5f + 0.3f;
        const float room = maneLeft - bubbleLeft - 2 * 0.5f;
        b->captionText->maxWidth = std::clamp(room, 7.f, b->captionText->maxWidth);
    }
    mgr->helpBadge = help;

    GameObject* pod = w.instantiate("Prefabs/UI/PinkOfDeath");
    mgr->pinkOfDeath = pod;

    NameDialog dialog = makeNameDialog(w);
    mgr->horseNameDialog = dialog.root;
    mgr->horseNameInput = dialog.input;
    mgr->horseNameInputBadge = dialog.badge;
    mgr->diceBtn = dialog.dice;
    {
        // Stars that shower over the horse once it has its name.
        GameObject* stars = w.create("CelebrationStars");
        stars->transform().setLocalPosition({place.at.x, place.at.y + 4.5f, 0});
        auto* p = stars->addComponent<ParticleSystem>();
        p->sprite = Resources::get().sprite("Sprites/UI/star_filled-half");
        p->playOnAwake = false;
        p->rate = 60;
        p->lifetime = 1.4f;
        p->startSize = 0.9f;
        p->endSize = 0.3f;
        p->speedRange = {3.f, 7.f};
        p->spreadDegrees = 140;
        p->directionDegrees = 90;
        p->gravity = 6;
        p->areaExtents = {2.5f, 0.5f};
        p->sortingLayer = "UI";
        p->sortingOrder = 70;
        p->maxParticles = 60;
        mgr->stars = stars;
    }
    mgr->namePortrait = dialog.portrait;

    // The first horse's tutorial: tap a colour, tap the horse, or drag the colour onto it;
    // the tabs for manes and tails; and the OK. The hands follow Yola's sentences.
    GameObject* tutObj = w.create("CreatorTutorial");
    tutObj->setTag("Tutorial");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("nothing", nullptr);
    tutObj->addComponent<Animator>()->controller = ctrl;
    auto* tut = tutObj->addComponent<Tutorial>();
    tut->explainBadge = help->getComponent<ExplainBadge>();
    tut->soundFile = "tutorial_03_creator_y";
    const Vec3 body{-0.6f, 3.7f, 0};  // the horse's barrel, from its feet
    tut->segments = {
        {hint(w, "HintColor", "Item_Color_06", {}, "", {}, false), 0.8f, 1.5f, nullptr},
        {hint(w, "HintHorse", "Horse", body, "", {}, false), 2.4f, 1.3f, nullptr},
        {hint(w, "HintDrag", "Item_Color_06", {}, "Horse", body, true), 3.8f, 2.6f, nullptr},
        {hint(w, "HintManeTab", "Tab_Mane", {}, "", {}, false), 6.7f, 1.0f, nullptr},
        {hint(w, "HintTailTab", "Tab_Tail", {}, "", {}, false), 7.8f, 1.0f, nullptr},
        {hint(w, "HintOK", "OKBtn", {}, "", {}, false), 9.0f, 2.2f, nullptr},
    };
    mgr->tutorial = tut;
}

}  // namespace
LUMO_SCENE("HorseCreator", buildHorseCreator);
