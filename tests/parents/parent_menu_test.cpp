// The parents' menu: sliding in and out, the page locks and the reading check, help without
// the check, the scroll rule, the voice switch, the link areas, the sibling-app button, the
// platform texts and the map's back key.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/script_driver.h"
#include "guidance/explain_badge.h"
#include "map/map_android_back_manager.h"
#include "parents/parent_menu_items.h"
#include "parents/parent_menu_pages.h"
#include "parents_test_scene.h"
#include "platform/save_file.h"
#include "tests/platform/save_test_util.h"
#include "ui/menu_container.h"
#include "ui/tab.h"

using namespace eng;
using namespace parentstest;

namespace {

// Covers the ways an address is picked: the website has no Android address and falls back to the
// iOS one, support has both and uses Android's, and the privacy policy has nothing that can be
// opened. The video channel is left empty.
constexpr const char* kLinks = R"({
  "siblingAppStore": "https://example.org/store/other-app",
  "videoChannel": "",
  "linkWebsite": {"androidURL": "", "iosURL": "https://example.org/ios-site", "amazonURL": "https://example.org/amazon"},
  "linkSupport": {"androidURL": "https://example.org/support", "iosURL": "https://example.org/ios-support"},
  "linkPrivacyPolicy": {"androidURL": "ftp://example.org/nope", "iosURL": ""}
})";

// The menu on a plain screen, wired to the map's back key as the map does it.
ParentMenu* openMenuScreen(int tutorialState = 12, bool speech = true) {
    freshScreen(tutorialState, speech);
    World& w = World::get();
    {
        // The back key's hooks are all set within this scope, before the first frame runs, so no
        // frame sees a half-wired manager.
        World::Batch batch(w);
        w.instantiate("Prefabs/General/ParentMenu");
        auto* back = w.create("Back")->addComponent<MapAndroidBackManager>();
        ParentMenu* m = ParentMenu::find();
        // The manager knows the menu only through these functions. They hold a plain pointer, so
        // they must not be called once the menu has gone.
        back->parentMenu.parentCheckOpen = [m] { return m->parentCheckShowing(); };
        back->parentMenu.closeParentCheck = [m] { m->closeParentCheck(); };
        // There is no pressed button to pass on, so null stands for going back to the back
        // button's page.
        back->parentMenu.openBackButtonPage = [m] { m->openMenu(nullptr); };
        back->parentMenu.open = [m] { return m->open; };
        back->parentMenu.openClose = [m] { m->openClose(); };
        back->parentMenuBackButton = m->backBtn;
    }
    harness::frames(1);
    // Looked up again because the pointer above ends with its block.
    return ParentMenu::find();
}

// This button carries the lock of the main page, so tests read and lift that lock here even while
// the button itself is hidden.
ParentMenuButton* backButton(ParentMenu* m) { return m->backBtn->getComponent<ParentMenuButton>(); }
// Accepts null, as the check's pointer is empty before a check is made and after it is answered.
// Callers assert on the result.
ParentCheckDialog* checkOf(GameObject* o) { return o ? o->getComponent<ParentCheckDialog>() : nullptr; }

// Each call moves the game on by 0.6 seconds before the tap. That is also longer than the half
// second the tests allow for a slide, so taps in a row need no waits between them.
void tapObject(GameObject* o) {
    harness::seconds(0.6f);  // buttons that just appeared take touches after half a second
    harness::tap(harness::centerOf(o));
}

// Ticks the right box of a showing check and lets its second pass.
void passCheck(ParentCheckDialog* d) {
    // Leaves this helper only; the calling test carries on and fails at its own checks.
    ASSERT_NE(d, nullptr);
    tapObject(d->checkBoxes[d->rightChoice]);
    // Past the one-second wait, so the answer has been sent. The dialog is removed with it, and
    // the pointer must not be used after this call.
    harness::seconds(1.2f);
}

// The key goes in through the script driver, as a player's key would arrive, and not through the
// manager's functions. The frames give the script and the manager time to act.
void pressBackKey() {
    std::string error;
    ScriptDriver::get().loadText("key escape\n", error);
    harness::frames(3);
}

// The enum value is the index into the list, so the pages must stand there in the enum's order.
GameObject* page(ParentMenu* m, ParentMenuPage p) { return m->menus[static_cast<int>(p)]; }

// The page button of `p` on the shown page.
GameObject* pageButtonTo(ParentMenu* m, ParentMenuPage p) {
    // Only the shown page is searched, because several pages can have a button to the same target,
    // with different locks: the one to the privacy page is locked on the help page but asks
    // nothing on the main page.
    for (auto* b : m->menus[m->currentPage()]->getComponentsInChildren<ParentMenuButton>())
        if (b->index == static_cast<int>(p)) return b->gameObject();
    return nullptr;
}

// The active page objects and the menu's own idea of the current page must agree. For the main
// page, index 0 has to be active and all others inactive.
bool onlyPageShown(ParentMenu* m, ParentMenuPage p) {
    for (size_t i = 0; i < m->menus.size(); ++i)
        if (m->menus[i]->activeSelf() != (static_cast<int>(i) == static_cast<int>(p))) return false;
    return m->currentPage() == static_cast<int>(p);
}

// The main page, through the check.
void openMainPage(ParentMenu* m) {
    // Needs a menu whose main page is still locked. Once it has been passed no check appears, and
    // passCheck would fail on null.
    tapObject(m->openBtn);
    passCheck(checkOf(m->parentCheck));
}

}  // namespace

// The positions depend on the window's shape, so they are worked out from the current half width
// W. The height is fixed: half of it is 7.68, which makes 15.36 in all.
TEST(ParentMenu, WaitsBeyondTheRightEdgeAndSlidesInOverTheOverlay) {
    ParentMenu* m = openMenuScreen();
    const float W = currentHalfWidth();
    EXPECT_NEAR(m->camHalfHeight, 7.68f, 1e-4);
    EXPECT_NEAR(m->camHeight, 15.36f, 1e-4);
    EXPECT_NEAR(m->camHalfWidth, W, 1e-4);
    EXPECT_NEAR(m->gameObject()->parent()->transform().localPosition().x, W + 7.005f, 1e-4);
    EXPECT_FALSE(m->open);
    // The centre less half the panel's width is its left edge; that has to lie beyond W or a strip
    // of the panel would show.
    EXPECT_GT(m->transform().position().x - ParentMenu::kPanelWidth / 2, W) << "off screen while closed";
    EXPECT_TRUE(m->openBtn->activeSelf());
    EXPECT_TRUE(m->qmBtn->activeSelf());
    EXPECT_FALSE(m->backBtn->activeSelf());

    m->openClose();
    harness::seconds(0.5f);
    EXPECT_TRUE(m->open);
    // The centre plus half the width is the right edge. It ends 0.005 past the screen's edge, so
    // no gap can show there.
    EXPECT_NEAR(m->transform().position().x + ParentMenu::kPanelWidth / 2, W + 0.005f, 1e-3) << "flush with the edge";
    OverlayState o = overlay();
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.layer, "UI");
    // Below the 99 the reading check uses, which lets a check cover the panel as well.
    EXPECT_EQ(o.order, 49);

    m->openClose();
    harness::seconds(0.5f);
    EXPECT_FALSE(m->open);
    EXPECT_GT(m->transform().position().x - ParentMenu::kPanelWidth / 2, W);
    o = overlay();
    EXPECT_FALSE(o.shown);
    EXPECT_EQ(o.layer, "POD");
    // Closing the panel puts the layer back but leaves the order at 49, unlike a check closed
    // without the menu, which sets it to 0.
    EXPECT_EQ(o.order, 49);
}

TEST(ParentMenu, ALockedBackButtonAsksFirstAndStaysOpenOncePassed) {
    ParentMenu* m = openMenuScreen();
    ASSERT_TRUE(backButton(m)->locked) << "the main page is for grown-ups";
    tapObject(m->openBtn);
    // The panel counts as open while the question is still unanswered; only its page is held back.
    EXPECT_TRUE(m->open);
    EXPECT_TRUE(m->parentCheckOpen);
    ParentCheckDialog* d = checkOf(m->parentCheck);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sender, m->gameObject());
    // The menu remembers which button was pressed, so that it can unlock and open that page when
    // the check is passed.
    EXPECT_EQ(m->menuToOpen, backButton(m));
    EXPECT_FALSE(page(m, ParentMenuPage::Main)->activeSelf()) << "nothing of the main page before the answer";
    EXPECT_EQ(overlay().order, 99);

    passCheck(d);
    EXPECT_EQ(m->parentCheck, nullptr);
    EXPECT_FALSE(m->parentCheckOpen);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Main));
    EXPECT_FALSE(m->backBtn->activeSelf()) << "page 0 has no back button";
    EXPECT_TRUE(m->openBtn->activeSelf());
    EXPECT_FALSE(m->qmBtn->activeSelf());
    // Passing lifts the lock on the button itself, which is why the later opening in this test
    // asks nothing.
    EXPECT_FALSE(backButton(m)->locked);
    OverlayState o = overlay();
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.layer, "UI");
    // Down from the check's 99 to the panel's own order, and still shown because the panel is
    // still open.
    EXPECT_EQ(o.order, 49);
    // The menu forgets the check at once, but the object gets a frame to disappear before it is
    // searched for.
    harness::frames(1);
    EXPECT_EQ(World::get().findObjectOfType<ParentCheckDialog>(true), nullptr) << "the check is gone";

    // Closed and opened again in the same scene: no second check.
    tapObject(m->openBtn);
    EXPECT_FALSE(m->open);
    tapObject(m->openBtn);
    EXPECT_TRUE(m->open);
    EXPECT_EQ(m->parentCheck, nullptr);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Main));
}

TEST(ParentMenu, DenyingKeepsThePageAndTheOverlay) {
    ParentMenu* m = openMenuScreen();
    // Help needs no check, so the only question in this part comes from the privacy button.
    m->showHelp();
    harness::seconds(0.5f);
    ASSERT_TRUE(onlyPageShown(m, ParentMenuPage::Help));
    GameObject* toPrivacy = pageButtonTo(m, ParentMenuPage::Privacy);
    ASSERT_NE(toPrivacy, nullptr);
    ASSERT_TRUE(toPrivacy->getComponent<ParentMenuButton>()->locked);
    tapObject(toPrivacy);
    ParentCheckDialog* d = checkOf(m->parentCheck);
    ASSERT_NE(d, nullptr);
    // The close button of a new check also needs its half second before it takes a touch.
    harness::seconds(0.6f);
    harness::tap(harness::centerOf(d->gameObject()->find("CloseBtn")));
    EXPECT_EQ(m->parentCheck, nullptr);
    EXPECT_FALSE(m->parentCheckOpen);
    EXPECT_TRUE(m->open);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Help));
    // A refusal must not unlock anything, or the next tap would get in unasked.
    EXPECT_TRUE(toPrivacy->getComponent<ParentMenuButton>()->locked);
    OverlayState o = overlay();
    EXPECT_TRUE(o.shown);
    // The denied check hands the overlay back to the open panel. On a screen without the menu it
    // would have been hidden.
    EXPECT_EQ(o.layer, "UI");
    EXPECT_EQ(o.order, 49);

    // The very first opening turned down leaves the panel open on the help page, not empty;
    // the question mark beside it then asks for that page properly, without a check.
    m = openMenuScreen();
    tapObject(m->openBtn);
    // The same refusal as through the close button, by the call that the back key uses.
    m->closeParentCheck();
    EXPECT_TRUE(m->open);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Help));
    EXPECT_TRUE(overlay().shown);
    // While the open button keeps its place it is the one that closes the panel, and the question
    // mark beside it still offers help.
    EXPECT_EQ(spriteOf(m->openBtn), "btn_parents_close-half");
    ASSERT_TRUE(m->qmBtn->activeSelf());
    EXPECT_EQ(spriteOf(m->qmBtn), "btn_parents_help-half");
    tapObject(m->qmBtn);
    EXPECT_TRUE(m->open);
    EXPECT_EQ(m->parentCheck, nullptr);
    // Now the two swap roles: the open button goes, and the question mark takes over both its work
    // and its closing picture.
    EXPECT_FALSE(m->openBtn->activeSelf());
    EXPECT_EQ(spriteOf(m->qmBtn), "btn_parents_close-half");
}

TEST(ParentMenu, HelpOpensPageOneWithoutTheCheckAndWithTheQuestionMark) {
    ParentMenu* m = openMenuScreen();
    // Sent by name, so this also fails if the method is renamed or no longer registered for
    // messages.
    m->gameObject()->sendMessage("ShowHelp");  // as the map's help hands it on
    harness::seconds(0.5f);
    EXPECT_TRUE(m->open);
    EXPECT_EQ(m->parentCheck, nullptr);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Help));
    EXPECT_TRUE(m->qmBtn->activeSelf());
    EXPECT_FALSE(m->openBtn->activeSelf());
    EXPECT_FALSE(m->backBtn->activeSelf());
    // Only the height is compared.
    EXPECT_NEAR(m->qmBtn->transform().localPosition().y, m->openBtn->transform().localPosition().y, 1e-4)
        << "it stands where the open button was";
    EXPECT_EQ(spriteOf(m->qmBtn), "btn_parents_close-half") << "and closes the panel";

    // The question mark, standing in for the open button, slides it out; openMenu(index)
    // does nothing while closed.
    tapObject(m->qmBtn);
    EXPECT_FALSE(m->open);
    EXPECT_TRUE(m->openBtn->activeSelf());
    EXPECT_TRUE(m->qmBtn->activeSelf());
    EXPECT_EQ(spriteOf(m->qmBtn), "btn_parents_help-half");
    EXPECT_EQ(spriteOf(m->openBtn), "btn_parents_open-half");
    // Index 0 is the main page. If the call took effect while closed, the page check below would
    // find Main instead of Help.
    m->openMenu(0);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Help));

    // The question mark beside the closed panel does the same as the map's help, and the
    // map's help again slides it out.
    tapObject(m->qmBtn);
    EXPECT_TRUE(m->open);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Help));
    EXPECT_EQ(m->parentCheck, nullptr);
    // Showing help while the help page is already open works as a switch and closes the panel.
    m->showHelp();
    EXPECT_FALSE(m->open);
}

TEST(ParentMenu, APageShorterThanTheScreenDoesNotScrollAndALongOneStartsAtItsTop) {
    ParentMenu* m = openMenuScreen();
    // A short page of our own beside the real ones.
    World& w = World::get();
    GameObject* shortPage = w.create("ShortPage", m->scrollArea);
    scenekit::text(w, shortPage, "Line", "Nur eine Zeile", {0, 0, 0}, 0.5f, "UI", 52);
    // Placed 20 units up and switched off. If hidden children counted, the page would be taller
    // than the screen's 15.36 and would scroll.
    scenekit::text(w, shortPage, "Hidden", "Nicht gezählt", {0, 20, 0}, 0.5f, "UI", 52)->setActive(false);
    // Takes index 3 behind the three real pages, which is the number loadMenu gets below.
    m->menus.push_back(shortPage);
    m->openClose();
    auto* mc = m->scrollArea->getComponent<MenuContainer>();
    auto* col = m->scrollArea->getComponent<BoxCollider2D>();

    m->loadMenu(3, false);
    EXPECT_NEAR(m->scrollAreaHeight, 15.36f, 1e-4) << "at least the screen's height";
    EXPECT_NEAR(col->size().y, 15.36f, 1e-4);
    // Half the area's height less half the screen's: 15.36 / 2 - 7.68 is 0. With both limits at
    // zero the page has nowhere to go.
    EXPECT_EQ(mc->max.y, 0.f);
    EXPECT_EQ(mc->min.y, 0.f);
    EXPECT_NEAR(m->scrollArea->transform().position().y, 0.f, 1e-5);
    harness::seconds(0.6f);
    const Vec2 at{m->transform().position().x, 0};
    harness::press(at);
    harness::frames(1);
    // Ten steps of half a unit, a frame apart, so the menu sees a drag of five units and not a
    // single jump.
    for (int i = 1; i <= 10; ++i) {
        harness::move({at.x, at.y + 0.5f * i});
        harness::frames(1);
    }
    harness::release({at.x, at.y + 5});
    harness::seconds(0.5f);
    EXPECT_NEAR(m->scrollArea->transform().position().y, 0.f, 1e-4) << "dragged, it springs back";

    m->loadMenu(static_cast<int>(ParentMenuPage::Help), false);
    GameObject* help = page(m, ParentMenuPage::Help);
    // Starting values far outside any page, so the first child with a renderer replaces both.
    float top = -1e9f, bottom = 1e9f;
    for (GameObject* c : help->children()) {
        if (!c->activeSelf()) continue;
        // The page's extent is measured again here, independently of the menu: active direct
        // children count, by their text or else their sprite, and those with neither are passed
        // over.
        const Renderer* r = c->getComponent<TextRenderer>();
        if (!r) r = c->getComponent<SpriteRenderer>();
        if (!r) continue;
        top = std::max(top, r->bounds().max().y);
        bottom = std::min(bottom, r->bounds().min().y);
    }
    const float h = top - bottom;
    // Guards the numbers below: on a page that fits the screen the minimum height would apply
    // instead of h + 2.
    ASSERT_GT(h + 2, 15.36f) << "the help page is longer than the screen";
    // One unit of space above and one below. A page 20 units high would give an area of 22.
    EXPECT_NEAR(m->scrollAreaHeight, h + 2, 1e-3);
    EXPECT_NEAR(col->size().y, h + 2, 1e-3);
    // For that page of 20 units: 22 / 2 - 7.68 is 3.32, so the area moves between -3.32 and 3.32.
    EXPECT_NEAR(mc->max.y, (h + 2) / 2 - 7.68f, 1e-3);
    EXPECT_NEAR(mc->min.y, -mc->max.y, 1e-6);
    // The lowest position shows the top of the page. In the example the area's upper edge is at
    // -3.32 + 11, which is 7.68, the screen's edge.
    EXPECT_NEAR(m->scrollArea->transform().position().y, mc->min.y, 1e-4);
    EXPECT_NEAR(m->scrollArea->transform().position().x, m->transform().position().x, 1e-4);
    EXPECT_NEAR(top, 7.68f - 1.f, 0.05f) << "the top of the page shows first, one unit below the edge";
}

// Three things must follow from one tap: the tick, the value in memory and the file on disk. Only
// then is a host asked to speak.
TEST(ParentMenu, UntickingTheVoiceSavesAtOnceAndSilencesTheHostsAfterTheTour) {
    ContentScope content("", {{"line_nr01_y", 2.f}});
    ParentMenu* m = openMenuScreen(12, true);
    openMainPage(m);
    auto* box = World::get().findObjectOfType<ParentMenuSpeechCheckbox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked);
    EXPECT_TRUE(box->check->activeSelf());

    tapObject(box->gameObject());
    EXPECT_FALSE(box->isChecked);
    EXPECT_FALSE(box->check->activeSelf());
    EXPECT_FALSE(LumoControl::control->saveData->speechActive);
    // Read from disk without a save or flush by the test, so a value that stayed in memory would
    // be noticed.
    SaveFileReadResult onDisk = ReadSaveFile(LumoControl::saveFilePath());
    // Has to stop the test here, since the data is read on the next line.
    ASSERT_EQ(onDisk.status, SaveFileReadResult::Status::Loaded);
    EXPECT_FALSE(onDisk.data->speechActive) << "written at once";

    // The next host line after the tour stays silent.
    GameObject* badge = World::get().instantiate("Prefabs/UI/ExplainBadge");
    auto* host = badge->getComponent<ExplainBadge>();
    host->talk("line_nr01_y", nullptr, false);
    EXPECT_FALSE(host->talking);

    tapObject(box->gameObject());
    EXPECT_TRUE(LumoControl::control->saveData->speechActive);
    EXPECT_TRUE(ReadSaveFile(LumoControl::saveFilePath()).data->speechActive);
    // The same line as before, so the voice switch is the only thing that differs between silence
    // and speech.
    host->talk("line_nr01_y", nullptr, false);
    EXPECT_TRUE(host->talking);
}

TEST(ParentMenu, LinkAreasOpenTheirAddressAndTheEmptyOnesAreNotThere) {
    setenv("LUMO_NO_BROWSER", "1", 1);
    {
        // The game's own defaults: no address, so no link area and no sibling-app button.
        ContentScope content(R"({"siblingAppStore": "", "videoChannel": "", "linkWebsite": {"androidURL": ""}})");
        ParentMenu* m = openMenuScreen();
        openMainPage(m);
        // No area may exist at all, which is stricter than being hidden.
        EXPECT_TRUE(World::get().findObjectsOfType<ParentMenuOverlay>(true).empty());
        EXPECT_EQ(World::get().findObjectOfType<GetKRButton>(true), nullptr);
    }
    // Declared after the block above has closed, so the two sets of addresses do not overlap.
    ContentScope content(kLinks);
    ParentMenu* m = openMenuScreen();
    openMainPage(m);
    GameObject* main = page(m, ParentMenuPage::Main);
    GameObject* website = main->find("LinkWebsite");
    GameObject* support = main->find("LinkSupport");
    ASSERT_NE(website, nullptr);
    ASSERT_NE(support, nullptr);
    // Fully transparent, yet it must still take taps, as the next steps show.
    EXPECT_EQ(website->getComponent<SpriteRenderer>()->color().a, 0.f) << "an invisible tap area";

    tapObject(website);
    // The Amazon address is filled in as well and must not be chosen.
    EXPECT_EQ(PlatformServices::lastOpenedURL(), "https://example.org/ios-site") << "no Android address: the iOS one";
    tapObject(support);
    EXPECT_EQ(PlatformServices::lastOpenedURL(), "https://example.org/support");
    EXPECT_EQ(m->parentCheck, nullptr) << "the areas ask nothing themselves";

    // The privacy policy only has an address the browser may not open: it is left out.
    m->loadMenu(static_cast<int>(ParentMenuPage::Privacy), false);
    EXPECT_EQ(page(m, ParentMenuPage::Privacy)->find("LinkPrivacyPolicy"), nullptr);

    // An area set up by hand hides itself without an address.
    GameObject* bare = scenekit::sprite(World::get(), page(m, ParentMenuPage::Privacy), "Bare", "Sprites/UI/pod_square");
    bare->addComponent<ParentMenuOverlay>();
    harness::frames(2);
    // An area made without the page builder has no address to open, and gets two frames to notice
    // that and switch itself off.
    EXPECT_FALSE(bare->activeSelf());
}

TEST(ParentMenu, TheSiblingAppOpensOnlyAfterTheCheck) {
    setenv("LUMO_NO_BROWSER", "1", 1);
    ContentScope content(kLinks);
    ParentMenu* m = openMenuScreen();
    openMainPage(m);
    auto* kr = World::get().findObjectOfType<GetKRButton>();
    ASSERT_NE(kr, nullptr);
    // Earlier tests may have opened this or another address, so a refusal is judged by the value
    // staying the same.
    const std::string before = PlatformServices::lastOpenedURL();

    tapObject(kr->gameObject());
    ASSERT_NE(kr->parentCheck, nullptr);
    // The button keeps a check of its own, apart from the menu's, and the menu must report that
    // one too; the back key relies on it.
    EXPECT_TRUE(m->parentCheckShowing());
    EXPECT_EQ(checkOf(kr->parentCheck)->sender, kr->gameObject());
    harness::seconds(0.6f);
    harness::tap(harness::centerOf(kr->parentCheck->find("CloseBtn")));
    EXPECT_EQ(kr->parentCheck, nullptr);
    EXPECT_EQ(PlatformServices::lastOpenedURL(), before);
    EXPECT_EQ(overlay().order, 49) << "the overlay is back under the open panel";
    EXPECT_TRUE(overlay().shown);

    // After a refusal the button asks again, and this time the check is passed.
    tapObject(kr->gameObject());
    passCheck(checkOf(kr->parentCheck));
    EXPECT_EQ(kr->parentCheck, nullptr);
    EXPECT_EQ(PlatformServices::lastOpenedURL(), "https://example.org/store/other-app");
    OverlayState o = overlay();
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.layer, "UI");
    EXPECT_EQ(o.order, 49);
}

TEST(ParentMenu, ThePrivacyPageShowsThisComputersTexts) {
    ParentMenu* m = openMenuScreen();
    openMainPage(m);
    tapObject(pageButtonTo(m, ParentMenuPage::Privacy));
    EXPECT_EQ(m->parentCheck, nullptr) << "behind the main page's check already";
    ASSERT_TRUE(onlyPageShown(m, ParentMenuPage::Privacy));
    EXPECT_TRUE(m->backBtn->activeSelf());
    auto* pc = page(m, ParentMenuPage::Privacy)->getComponent<PrivacyContainer>();
    ASSERT_NE(pc, nullptr);
    // Both lists must hold something, or the loops below would pass without checking anything.
    ASSERT_FALSE(pc->androidObjects.empty());
    ASSERT_FALSE(pc->iosObjects.empty());
    for (GameObject* o : pc->androidObjects) EXPECT_TRUE(o->activeSelf()) << o->name();
    for (GameObject* o : pc->iosObjects) EXPECT_FALSE(o->activeSelf()) << o->name();
    auto* optOut = World::get().findObjectOfType<OptOutButton>();
    ASSERT_NE(optOut, nullptr);
    // Invisible like the link areas, but here a tap must have no effect on the page.
    EXPECT_EQ(optOut->getComponent<SpriteRenderer>()->color().a, 0.f);
    tapObject(optOut->gameObject());
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Privacy)) << "the opt-out line changes nothing";

    // No check on the way back, since the main page was unlocked when the menu was opened.
    tapObject(m->backBtn);
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Main));
    EXPECT_FALSE(m->backBtn->activeSelf());
}

TEST(ParentMenu, ClosingIsNeverStoppedByTheCheck) {
    ParentMenu* m = openMenuScreen();
    m->showHelp();
    tapObject(pageButtonTo(m, ParentMenuPage::Privacy));
    passCheck(checkOf(m->parentCheck));
    ASSERT_TRUE(onlyPageShown(m, ParentMenuPage::Privacy));
    ASSERT_TRUE(m->openBtn->activeSelf());
    // Locks belong to single buttons. Passing the check for the privacy page leaves the main
    // page's lock in place, and that sets up the case tested next.
    ASSERT_TRUE(backButton(m)->locked) << "the main page itself was not passed";

    // Closing must not go through the locked main page, or the question would appear over a panel
    // that is sliding away.
    tapObject(m->openBtn);
    EXPECT_FALSE(m->open);
    EXPECT_EQ(m->parentCheck, nullptr) << "no check pops up while the panel goes";
    EXPECT_FALSE(overlay().shown);
    // Opening again asks, as the main page is still locked.
    tapObject(m->openBtn);
    EXPECT_NE(m->parentCheck, nullptr);
}

TEST(ParentMenu, TheMapsBackKeyClosesOneThingPerPress) {
    ContentScope content(kLinks);
    ParentMenu* m = openMenuScreen();
    // The menu's own check closes as denied.
    tapObject(m->openBtn);
    // With a check showing above an open panel, a single press could close either one; the check
    // has to go first.
    ASSERT_TRUE(m->parentCheckOpen);
    pressBackKey();
    EXPECT_FALSE(m->parentCheckOpen);
    EXPECT_EQ(m->parentCheck, nullptr);
    EXPECT_TRUE(m->open);

    // A sub-page goes back to the main page (asking while it is locked), then the panel closes.
    tapObject(pageButtonTo(m, ParentMenuPage::Privacy));  // the help page's button
    passCheck(checkOf(m->parentCheck));
    ASSERT_TRUE(m->backBtn->activeSelf());
    // Lifted by hand so that the next press leads straight to the main page. With the lock on, it
    // would open another check.
    backButton(m)->unlock();
    pressBackKey();
    EXPECT_TRUE(onlyPageShown(m, ParentMenuPage::Main));
    EXPECT_TRUE(m->open);

    // The sibling-app button's own check closes on the key too, before anything else.
    auto* kr = World::get().findObjectOfType<GetKRButton>();
    ASSERT_NE(kr, nullptr);
    tapObject(kr->gameObject());
    ASSERT_NE(kr->parentCheck, nullptr);
    // This check belongs to the button and not to the menu, so the key has to reach it through the
    // menu's closeParentCheck.
    pressBackKey();
    EXPECT_EQ(kr->parentCheck, nullptr);
    EXPECT_TRUE(m->open);

    // With no check showing and the main page on top, the panel itself is the next thing to close.
    pressBackKey();
    EXPECT_FALSE(m->open);
    pressBackKey();  // nothing open: nothing happens
    EXPECT_FALSE(m->open);
}

TEST(ParentMenu, AFailedSaveShowsTheGrownUpsAWarningUntilTheNextGoodOne) {
    ContentScope content;
    ParentMenu* m = openMenuScreen(12, true);
    openMainPage(m);
    GameObject* sign = m->openBtn->find("SaveWarning");
    GameObject* line = m->scrollArea->findDeep("SaveWarningLine");
    // Stops the test if either is missing, as both are used from here on.
    ASSERT_TRUE(sign && line);
    // The text is compared even though the line is still hidden, so it is in place before any
    // failure.
    EXPECT_EQ(textOf(line), "Der Spielstand kann gerade nicht gespeichert werden");
    harness::frames(1);
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_FALSE(line->activeSelf());

    {
        // Saves fail as long as this object lives; the end of the block gives the disk back.
        savetest::FullDisk full;
        LumoControl::control->Save();
        // Flushed inside the block, so that the write is tried while the disk is still full.
        LumoControl::FlushSaves();
    }
    // The sign and the line follow the save's outcome during a frame, not within the save call.
    harness::frames(1);
    EXPECT_TRUE(sign->activeSelf()) << "the parents' button carries the sign";
    EXPECT_TRUE(line->activeSelf()) << "the main page says why";
    EXPECT_TRUE(m->open) << "nothing else changes";

    // Nobody dismisses the warning; one good save is enough to take it away.
    LumoControl::control->Save();
    LumoControl::FlushSaves();
    harness::frames(1);
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_FALSE(line->activeSelf());
}
