/*
 * Builds the three pages of the parents' menu in code, as children of the scrolling area. A
 * PageWriter keeps a cursor at the top edge of the next item; each call places its item there and
 * moves the cursor down, and finish() at the end centres the whole stack on the page object. The
 * page functions below are therefore read from top to bottom like the page itself, and the order
 * of their calls is the layout. Links without an address are left out and take no space.
 */
#include "parents/parent_menu_pages.h"
#include "parents/save_warning.h"

#include <algorithm>
#include <string>

#include "app/version.h"
#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "parents/parent_links.h"
#include "parents/parent_menu.h"
#include "parents/parent_menu_items.h"
#include "ui/button.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {

// Calm colours of the grown-ups' screens.
const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);
const Color kBodyInk = Color::rgb8(0x5e, 0x4a, 0x40);
const Color kCalm = Color::rgb8(0x4a, 0x6c, 0x8c);
const Color kLinkInk = Color::rgb8(0x2f, 0x6d, 0xa8);

constexpr float kLeft = -5.75f;   // left edge of the text column (panel centre is 0)
constexpr float kWidth = 11.5f;   // text column width
// Both orders lie above the menu's overlay, which has 49. Labels on pills and the lock icons use
// kButtonOrder + 1, so they are drawn over the pill at 53.
constexpr int kTextOrder = 52;
constexpr int kButtonOrder = 53;
constexpr const char* kBold = "Fonts/Comfortaa-Bold";

// Stacks a page's items from the top down and centres them on the page when done.
class PageWriter {
public:
    // The page must hang directly under the scrolling area and the buttons directly under the
    // page, because ParentMenuButton looks for its menu three levels up.
    PageWriter(World& w, GameObject* scrollArea, const char* name) : w_(w) {
        page_ = w.create(name, scrollArea);
    }

    GameObject* page() const { return page_; }

    GameObject* heading(const std::string& text) {
        GameObject* o = textItem("Heading", text, 0.72f, kInk, kBold, TextRenderer::Align::Center, 0.f);
        gap(0.45f);
        return o;
    }
    GameObject* subheading(const std::string& text) {
        gap(0.35f);
        GameObject* o = textItem("Subheading", text, 0.5f, kCalm, kBold, TextRenderer::Align::Left, kLeft);
        gap(0.2f);
        return o;
    }
    // With advance off, neither the text's height nor the gap moves the cursor, so the next item
    // starts at the same height and lies over this one. That suits texts of which one is shown at
    // a time.
    GameObject* paragraph(const std::string& text, float size = 0.4f, bool advance = true) {
        GameObject* o = textItem("Text", text, size, kBodyInk, kBold, TextRenderer::Align::Left, kLeft, advance);
        if (advance) gap(0.25f);
        return o;
    }
    // Lines that must not be broken (a file path, a sample text): smaller until they fit.
    GameObject* codeLine(const std::string& text) {
        // The cursor waits here, because the final height is known only after the shrinking below.
        GameObject* o = textItem("Code", text, 0.34f, kCalm, kBold, TextRenderer::Align::Left, kLeft, false);
        auto* t = o->getComponent<TextRenderer>();
        // Turning the maximum width off stops the wrapping, so width() gives the full length of
        // the line to compare with the column. The size starts at 0.34 and drops by 0.01 a step.
        // The limit near 0.2 ends the loop for a very long path, which then keeps that size even
        // if it is wider than the column.
        t->maxWidth = 0;
        while (t->width() > kWidth && t->fontSize > 0.2f) t->fontSize -= 0.01f;
        y_ -= t->height();
        gap(0.25f);
        return o;
    }

    // A page button: a calm pill with its label, a small lock beside it while it is locked.
    GameObject* pageButton(const std::string& label, ParentMenuPage target, bool locked) {
        gap(0.2f);
        static const char* const kNames[] = {"MainPageBtn", "HelpPageBtn", "PrivacyPageBtn"};
        // The page's number picks the object name here and becomes the button's index below. The
        // order of kNames, the page enum and the list made by buildParentMenuPages() must
        // therefore agree.
        GameObject* b = pill(kNames[static_cast<int>(target)], label);
        auto* pb = b->addComponent<ParentMenuButton>();
        pb->index = static_cast<int>(target);
        pb->locked = locked;
        // The pill reaches to 8.4 / 2 = 4.2, so the icon's centre at 4.65 lies just outside its
        // right edge and inside the column. The icon is made for unlocked buttons too and merely
        // switched off, so lockIcon is set in both cases.
        GameObject* lock = scenekit::sprite(w_, b, "Lock", "Sprites/UI/parents_lock", {kPillWidth / 2 + 0.45f, 0, 0}, "UI",
                                            kButtonOrder + 1);
        pb->lockIcon = lock;
        lock->setActive(locked);
        return b;
    }

    // The sibling app's store page behind the reading check; only with an address.
    GameObject* siblingAppButton(const ParentLinks& links) {
        // Tested before the gap, so a missing address leaves no empty space. Callers that use the
        // result must expect null.
        if (links.address(ParentLinks::kSiblingAppStore).empty()) return nullptr;
        gap(0.2f);
        GameObject* b = pill("GetKRBtn", "Unsere andere App für Kinder");
        b->addComponent<GetKRButton>();
        // It always asks the reading check first, like a locked page.
        scenekit::sprite(w_, b, "Lock", "Sprites/UI/parents_lock", {kPillWidth / 2 + 0.45f, 0, 0}, "UI", kButtonOrder + 1);
        return b;
    }

    // A link line with an invisible tap area over it; only with an address.
    GameObject* link(const std::string& name, const std::string& label, const ParentLinkArea& area) {
        // Returns before the cursor moves, so the next item closes up. Callers must expect null.
        if (area.target().empty()) return nullptr;
        constexpr float kHeight = 0.8f;
        // Sprites are placed by their centre while the cursor marks a top edge, hence the half
        // height: with the cursor at -10 the row covers -10 to -10.8 and its centre is at -10.4.
        GameObject* o = scenekit::sprite(w_, page_, name, "Sprites/UI/pod_square", {0, y_ - kHeight / 2, 0}, "UI",
                                         kButtonOrder);
        auto* r = o->getComponent<SpriteRenderer>();
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        // The size is set on the renderer and not on the transform, so the label and the
        // underline, which are children, are not stretched with it.
        r->size = {kWidth, kHeight};
        o->addComponent<Button>();
        // ParentMenuOverlay makes this sprite transparent when it starts. The label and the
        // underline have renderers of their own and stay visible, even though the tap area has the
        // higher drawing order.
        auto* ov = o->addComponent<ParentMenuOverlay>();
        ov->androidURL = area.androidURL;
        ov->iosURL = area.iosURL;
        ov->amazonURL = area.amazonURL;
        // The position is relative to the tap area. That area sits at x 0, so kLeft lines the
        // label up with the paragraphs of the page.
        GameObject* t = scenekit::text(w_, o, "Label", "› " + label, {kLeft, 0, 0}, 0.44f, "UI", kTextOrder);
        auto* tr = t->getComponent<TextRenderer>();
        tr->alignment = TextRenderer::Align::Left;
        tr->color = kLinkInk;
        // The line is placed by its centre, so half the label's width is added to make it begin at
        // kLeft. A label 4 wide gives a centre at -3.75 and a line from -5.75 to -1.75. The label
        // must exist with its final size before its width is read.
        GameObject* line = scenekit::sprite(w_, o, "Underline", "Sprites/UI/pod_square",
                                            {kLeft + tr->width() / 2, -0.28f, 0}, "UI", kTextOrder);
        auto* lr = line->getComponent<SpriteRenderer>();
        lr->drawMode = SpriteRenderer::DrawMode::Sliced;
        lr->size = {tr->width(), 0.04f};
        lr->setColor(kLinkInk);
        y_ -= kHeight;
        gap(0.1f);
        return o;
    }

    // The voice switch: the tick box, its words beside it (one tap target) and what it does.
    GameObject* speechSwitch() {
        constexpr float kRow = 1.3f;
        const float cy = y_ - kRow / 2;
        GameObject* box = scenekit::sprite(w_, page_, "SpeechCheckbox", "Sprites/UI/checkbox_empty",
                                           {kLeft + 0.6f, cy, 0}, "UI", kButtonOrder);
        GameObject* tick = scenekit::sprite(w_, box, "Check", "Sprites/UI/checkbox_tick", {}, "UI", kButtonOrder + 1);
        // The collider is much wider than the box so that the words can be tapped as well. The box
        // is at x -5.15; with the offset of 4.15 the collider's centre is at -1, and its 9.5 units
        // run from -5.75, the column's left edge, to 3.75. A longer label needs a larger size and
        // an offset that grows by half as much.
        auto* col = box->addComponent<BoxCollider2D>();
        col->setSize({9.5f, kRow});
        col->offset = {4.15f, 0};
        box->addComponent<Button>();
        // The tick is handed over here because the switch shows or hides it from the saved setting
        // when it starts.
        box->addComponent<ParentMenuSpeechCheckbox>()->check = tick;
        GameObject* t = scenekit::text(w_, page_, "SpeechLabel", "Stimmen von Yola und Ilvy", {kLeft + 1.55f, cy, 0},
                                       0.5f, "UI", kTextOrder);
        auto* tr = t->getComponent<TextRenderer>();
        tr->alignment = TextRenderer::Align::Left;
        tr->color = kInk;
        y_ -= kRow;
        gap(0.2f);
        return box;
    }

    // Positive values move the cursor down, since y falls towards the bottom of the page.
    void gap(float g) { y_ -= g; }

    // Moves everything so the page's content is centred on the page object, measured the
    // way the menu measures a page (each child by its text, else its sprite).
    void finish() {
        float lo = 0, hi = 0;
        bool any = false;
        // Bounds are compared with the page's own height in the scene, so the result does not
        // depend on where the page currently lies. The shift is later added to local positions,
        // which fits as long as the page and its parents are not scaled.
        const float pageY = page_->transform().position().y;
        for (GameObject* c : page_->children()) {
            const Renderer* r = c->getComponent<TextRenderer>();
            if (!r) r = c->getComponent<SpriteRenderer>();
            // Only direct children are looked at. One with neither text nor sprite does not count
            // for the extent, but it is still moved below with the rest.
            if (!r) continue;
            const Bounds b = r->bounds();
            // The first measured child sets both limits, so the starting zeros never count as
            // content.
            lo = any ? std::min(lo, b.min().y - pageY) : b.min().y - pageY;
            hi = any ? std::max(hi, b.max().y - pageY) : b.max().y - pageY;
            any = true;
        }
        // Content from 0 down to -20 has its middle at -10; the shift is then +10 and the page
        // runs from 10 to -10. A page with nothing to measure is not moved.
        const float shift = -(lo + hi) / 2;
        for (GameObject* c : page_->children()) {
            Vec3 p = c->transform().localPosition();
            c->transform().setLocalPosition({p.x, p.y + shift, p.z});
        }
    }

private:
    static constexpr float kPillWidth = 8.4f;

    // All texts of a page come through here. x is the left edge for left-aligned text and the
    // middle for centred text, which is why the heading passes 0 and the others kLeft.
    GameObject* textItem(const char* name, const std::string& text, float size, Color color, const char* font,
                         TextRenderer::Align align, float x, bool advance = true) {
        GameObject* o = scenekit::text(w_, page_, name, text, {x, y_, 0}, size, "UI", kTextOrder);
        auto* t = o->getComponent<TextRenderer>();
        t->color = color;
        t->font = font;
        t->alignment = align;
        // The top anchor makes the cursor the upper edge of the text, so a paragraph grows
        // downwards however many lines it wraps to.
        t->anchor = TextRenderer::Anchor::Top;
        t->maxWidth = kWidth;
        t->lineSpacing = 1.2f;
        // The height depends on the font, the wrapping width and the line spacing, so it must be
        // read after all of them are set. Read earlier, it could let the next item overlap this
        // one.
        if (advance) y_ -= t->height();
        return o;
    }

    // Shared body of the page buttons and the sibling-app button. It gives the look and the press
    // only; the caller adds the component that reacts.
    GameObject* pill(const char* name, const std::string& label) {
        constexpr float kHeight = 1.36f;
        GameObject* b = scenekit::button(w_, page_, name, "Sprites/UI/parents_button", {0, y_ - kHeight / 2, 0}, "UI",
                                         kButtonOrder);
        auto* r = b->getComponent<SpriteRenderer>();
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {kPillWidth, kHeight};
        GameObject* t = scenekit::text(w_, b, "Label", label, {0, 0.05f, 0}, 0.44f, "UI", kButtonOrder + 1);
        t->getComponent<TextRenderer>()->color = Color::white();
        // Together with the 0.2 that the callers put in front, two buttons in a row lie 1.36 +
        // 0.15 + 0.2 = 1.71 apart, centre to centre.
        y_ -= kHeight;
        gap(0.15f);
        return b;
    }

    World& w_;
    GameObject* page_;
    // The top edge of the next item in the page's own coordinates: 0 at the start, then falling
    // below it. finish() does not adjust it, so nothing may be added after that call.
    float y_ = 0;
};

GameObject* mainPage(World& w, GameObject* area, const ParentLinks& links) {
    PageWriter p(w, area, "MainPage");
    p.heading("Für Eltern");
    // Shown only while saving fails; its line stays reserved, so the page never jumps.
    GameObject* warning = p.paragraph("Der Spielstand kann gerade nicht gespeichert werden", 0.42f);
    warning->setName("SaveWarningLine");
    warning->getComponent<TextRenderer>()->color = Color::rgb8(200, 60, 50);
    // Switched off only after paragraph() has measured the text and moved the cursor past it; that
    // is what keeps the space free.
    warning->setActive(false);
    // The component sits on the page and not on the line it controls, so hiding the line does not
    // switch the component off with it.
    p.page()->addComponent<SaveWarning>()->sign = warning;
    p.speechSwitch();
    p.paragraph(
        "Ausgeschaltet bleiben Yola und Ilvy nach dem ersten Rundgang still, die kleinen Anleitungen starten nicht "
        "mehr von selbst, und ein Ort auf der Karte öffnet sich sofort, ohne Ansage.");

    p.subheading("Worum es in Lumo geht");
    p.paragraph(
        "Ihr Kind gestaltet eigene Pferde, pflegt und schmückt sie im Stall und reitet mit ihnen Turniere im "
        "Wettreiten, Geländereiten und Springreiten. Reiten macht hungrig und nutzt die Hufeisen ab: Am Futterplatz "
        "und beim Hufschmied kommen die Pferde in zwei kleinen Fangspielen wieder zu Kräften. Für erledigte "
        "Aufgaben werden nach und nach die Kapitel eines Hörspiels frei, das im Spiel weiterläuft. Lesen muss Ihr "
        "Kind dafür nicht: Yola und Ilvy erklären alles mit ihren Stimmen.");

    p.subheading("So wird gespeichert");
    p.paragraph(
        "Lumo speichert von selbst, zum Beispiel wenn ein neues Pferd fertig ist, nach jedem Rennen, nach dem "
        "Futterplatz und wenn Sie hier die Stimmen umschalten. Es gibt kein Konto und keine Anmeldung, und das "
        "Spiel braucht kein Internet. Der ganze Spielstand steht in einer Datei auf diesem Computer:");
    // The path differs in length from computer to computer, so it goes through codeLine(), which
    // shrinks it instead of wrapping it.
    p.codeLine(LumoControl::saveFilePath());
    p.paragraph("Wer diese Datei löscht, beginnt wieder ganz von vorn, mit dem ersten Rundgang.");

    const ParentLinkArea website = links.area("linkWebsite");
    const ParentLinkArea support = links.area("linkSupport");
    // The heading and the hint must not stand there with nothing below them. These are the same
    // three addresses that link() and siblingAppButton() test for themselves, so a further link in
    // this section has to be added to this condition too.
    const bool anyLink = !website.target().empty() || !support.target().empty() ||
                         !links.address(ParentLinks::kSiblingAppStore).empty();
    if (anyLink) {
        p.subheading("Mehr von uns");
        p.paragraph("Diese Links öffnen den Browser.", 0.36f);
        p.link("LinkWebsite", "Unsere Internetseite", website);
        p.link("LinkSupport", "Hilfe und Kontakt", support);
        p.siblingAppButton(links);
    }

    p.subheading("Weiterlesen");
    p.pageButton("So wird gespielt", ParentMenuPage::Help, false);
    // The main page is already behind the reading check, so privacy opens from here at once.
    p.pageButton("Datenschutz und Werbung", ParentMenuPage::Privacy, false);

    // A little extra room sets the small version line apart from the buttons.
    p.gap(0.3f);
    GameObject* version = p.paragraph(std::string("Version: ") + lumoVersionText() + " - " + VersionViewerGitCommit::kBuildNumber,
                                      0.3f);
    auto* vv = version->addComponent<VersionViewerGitCommit>();
    vv->text = version->getComponent<TextRenderer>();
    p.finish();
    return p.page();
}

// Needs no links, as it holds only fixed text and one page button. The text describes controls and
// rules that are coded elsewhere, so a change to those has to be carried over here by hand.
GameObject* helpPage(World& w, GameObject* area) {
    PageWriter p(w, area, "HelpPage");
    p.heading("So wird gespielt");

    p.subheading("Die Karte");
    p.paragraph(
        "Mit einem Finger lässt sich die Karte verschieben. Nach einem Tipp auf einen Ort sagen Yola oder Ilvy, wohin "
        "es geht, dann öffnet er sich. Der Knopf mit dem Haus oben links führt von überall zurück zur Karte, "
        "ebenso die Esc-Taste. Auf der Karte schließt die Esc-Taste, was gerade offen ist.");

    p.subheading("Pferde gestalten");
    p.paragraph(
        "Im Pferdearchiv auf der Karte führt die Stalltür mit dem Plus zu einem neuen Pferd. Fellfarbe, Haarfarbe, "
        "Mähne und Schweif kommen aus der Leiste unten: antippen oder auf das Pferd ziehen. Zum Schluss bekommt das "
        "Pferd einen Namen. Im Archiv wird auch gewählt, mit welchem Pferd gespielt wird.");

    p.subheading("Im Stall");
    p.paragraph(
        "In der Pferdebox wird das Pferd geschmückt: Satteldecken, Sättel, Decken, Halfter, Bandagen und Schmuck für "
        "Mähne und Schweif aus der Leiste antippen oder auf das Pferd ziehen, wegziehen nimmt sie wieder ab. Manche "
        "Teile machen das Pferd schneller, sprungkräftiger oder ausdauernder. Bei der Hufpflege wird der Hufkratzer "
        "über den Huf gezogen, bis er sauber ist.");

    p.subheading("Turniere");
    p.paragraph(
        "Drei Turnierplätze liegen auf der Karte: Wettreiten, Geländereiten und Springreiten. Ihr Kind wählt eine "
        "Schwierigkeit und eine Länge; jedes Turnier hat drei Etappen. Geritten wird mit dem Steuerknüppel auf dem "
        "Bildschirm (zur Seite: Tempo, nach oben und unten: Spur wechseln) und mit den Knöpfen zum Springen und "
        "Sprinten. Am Computer gehen auch die Pfeiltasten oder W, A, S, D, die Leertaste zum Springen und die "
        "Umschalttaste zum Sprinten. Die nächste Schwierigkeit öffnet sich mit einem Goldpokal auf der Stufe davor.");

    p.subheading("Futterplatz und Hufschmied");
    p.paragraph(
        "Ist das Pferd zu hungrig oder sind die Hufeisen abgelaufen, schickt das Turnier Ihr Kind zuerst dorthin. Von "
        "oben fällt Futter oder fallen Hufeisen: den Wagen mit dem Finger hin und her schieben, alles auffangen und "
        "links in die Tonne kippen, bevor die Zeit um ist.");

    p.subheading("Das Hörspiel und die Pokale");
    p.paragraph(
        "Für erledigte Aufgaben gibt es Abzeichen, und jedes Abzeichen gibt ein neues Kapitel des Hörspiels frei. Im "
        "Hörspielzelt stehen alle Kapitel und Aufgaben. Der Buch-Knopf oben links öffnet den Spieler auf jedem "
        "Bildschirm, und das Hörspiel läuft beim Wechsel weiter. Im Pokalzimmer stehen die Pokale des gewählten "
        "Pferdes, nach Disziplin und Schwierigkeit geordnet.");

    p.subheading("Der Rundgang");
    p.paragraph(
        "Beim ersten Spielen führen Yola und Ilvy Schritt für Schritt durch das Spiel: das erste Pferd, das erste "
        "Turnier mit Stall und Rennen, das Pokalzimmer, den Futterplatz und das Hörspiel. Die Orte der Karte "
        "erscheinen erst, wenn der Rundgang sie erreicht. Er läuft nur einmal und wird im Spielstand gemerkt. Danach "
        "erklärt der Fragezeichen-Knopf auf jedem Bildschirm noch einmal, was dort zu tun ist, solange die Stimmen "
        "eingeschaltet sind. Werbung erscheint erst, wenn der Rundgang fast zu Ende ist.");

    p.subheading("Ein Pferd aus der Zwischenablage");
    p.paragraph(
        "Ein Pferd lässt sich als kurzer Text weitergeben. Kopieren Sie einen Text wie diesen in die Zwischenablage:");
    // One item with two line breaks of its own. As codeLine() turns wrapping off, these stay the
    // only breaks, and the three lines shrink together. The field names and the colour form must
    // match the explanation in the next paragraph.
    p.codeLine("{\"name\": \"Sternchen\", \"furColor\": \"8B5A2B\",\n"
               " \"maneID\": 3, \"maneColor\": \"F5DEB3\",\n"
               " \"tailID\": 2, \"tailColor\": \"F5DEB3\"}");
    p.paragraph(
        "Öffnen Sie dann das Pferdearchiv, tippen Sie auf den Knopf mit dem Klemmbrett und bestätigen Sie das "
        "Einfügen. Farben sind sechs Hex-Ziffern ohne #, maneID und tailID die Nummern von Mähne und Schweif. Ein "
        "Pferd, das genau so schon im Stall steht, kommt nicht doppelt hinein.");

    p.subheading("Für Erwachsene");
    // Locked here, unlike on the main page: the map's help button opens this page without a
    // reading check, so the check has to come before the step to the privacy page.
    p.pageButton("Datenschutz und Werbung", ParentMenuPage::Privacy, true);
    p.finish();
    return p.page();
}

// Texts are sorted into the two lists of the PrivacyContainer as they are written. A new text for
// this computer belongs in androidObjects, and wording for the tablet in iosObjects.
GameObject* privacyPage(World& w, GameObject* area, const ParentLinks& links) {
    PageWriter p(w, area, "PrivacyPage");
    p.heading("Datenschutz und Werbung");
    auto* platform = p.page()->addComponent<PrivacyContainer>();

    // This computer's texts; the tablet wording lies at the same place and stays hidden.
    platform->androidObjects.push_back(p.subheading("Ihre Daten"));
    // The last argument keeps the cursor where it is, so the paragraph for this computer starts at
    // the same height and the hidden wording leaves no hole.
    GameObject* tabletText = p.paragraph(
        "Auf dem Tablet bleibt der Spielstand im Speicher der App und wird mit ihr gelöscht.", 0.4f, false);
    tabletText->setName("TabletText");
    platform->iosObjects.push_back(tabletText);
    platform->androidObjects.push_back(p.paragraph(
        "Der Spielstand bleibt nur auf diesem Computer, in der Datei, die auf der ersten Seite steht. Lumo sammelt "
        "keine persönlichen Daten, legt keine Nutzerprofile an und schickt weder Spielstände noch Nutzungsdaten an "
        "uns oder an andere. Es gibt kein Konto, keine Anmeldung und nichts zu kaufen."));

    platform->androidObjects.push_back(p.subheading("Werbung"));
    platform->androidObjects.push_back(p.paragraph(
        "Lumo ist kostenlos und zeigt deshalb Werbung, aber erst, wenn Ihr Kind den ersten Rundgang fast beendet "
        "hat: ab und zu eine Einblendung zwischen zwei Spielabschnitten und kleine Banner in der Turnierauswahl, im "
        "Hörspielzelt und im Pokalzimmer. Jede Anzeige wird ausdrücklich als Werbung für Kinder angefordert; in "
        "Europa mit der Kennzeichnung für Kinder unter dem Alter der Einwilligung. Diese Ausgabe für den Computer "
        "zeigt an diesen Stellen nur einen Platzhalter mit der Aufschrift „Werbung“: Sie lädt keine echten Anzeigen, "
        "baut dafür keine Verbindung ins Internet auf und sendet keine Daten."));
    GameObject* optOut = p.paragraph("Personalisierte Werbung und Nutzerprofile gibt es nicht, daher ist hier auch "
                                     "nichts abzuschalten.");
    optOut->setName("OptOutText");
    platform->androidObjects.push_back(optOut);
    {
        // An invisible area over the opt-out line, as on every platform; it changes nothing.
        Bounds b = optOut->getComponent<TextRenderer>()->bounds();
        // Made before finish(), so it is moved by the same amount as the line it covers. It lies
        // over existing text and therefore does not move the cursor. Inside this block the name
        // area means this object and not the scrolling area.
        GameObject* area = scenekit::sprite(w, p.page(), "OptOutButton", "Sprites/UI/pod_square",
                                            {b.center.x, b.center.y, 0}, "UI", kButtonOrder);
        auto* r = area->getComponent<SpriteRenderer>();
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {b.size().x, b.size().y};
        area->addComponent<Button>();
        area->addComponent<OptOutButton>()->optOutText = optOut;
    }
    // Without an address link() gives null, and then nothing is put in the list.
    if (GameObject* l = p.link("LinkPrivacyPolicy", "Die ganze Datenschutzerklärung", links.area("linkPrivacyPolicy")))
        platform->androidObjects.push_back(l);
    p.finish();
    return p.page();
}

}  // namespace

std::vector<GameObject*> buildParentMenuPages(World& w, GameObject* scrollArea) {
    // Loaded once, so the main page and the privacy page work from the same set of addresses.
    const ParentLinks links = ParentLinks::load();
    // The position in this list is the page number used by the menu and its buttons: 0 main, 1
    // help, 2 privacy. The braces also fix the order of the calls from left to right, so the pages
    // are created under the scrolling area in that same order.
    return {mainPage(w, scrollArea, links), helpPage(w, scrollArea), privacyPage(w, scrollArea, links)};
}
