// The horse template "Prefabs/Horse/Horse", built from the rig that the horse artwork
// generator writes: one object per part with its sprite renderer and fixed relative
// drawing order, the Horse component wired to the parts, the animator and the audio
// source of the hoof sounds.
#include <map>
#include <string>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse.h"
#include "horse/horse_accessory_behaviour.h"
#include "horse/horse_animations.h"
#include "horse/horse_rig.h"

using namespace eng;

namespace {

// Gives the address of the Horse field for a part, so the caller can store the object in it, or
// null for a part without a field. The table holds member pointers rather than objects, so one
// copy serves all horses. Names must match the rig's exactly, or the field is not set.
GameObject** fieldFor(Horse& h, const std::string& name) {
    static const std::map<std::string, GameObject* Horse::*> fields = {
        {"front", &Horse::front},
        {"back", &Horse::back},
        {"tail", &Horse::tail},
        {"maneNeck", &Horse::maneNeck},
        {"maneHead", &Horse::maneHead},
        {"tailLine", &Horse::tailLine},
        {"maneNeckLine", &Horse::maneNeckLine},
        {"maneHeadLine", &Horse::maneHeadLine},
        {"blanket", &Horse::blanket},
        {"saddlePad", &Horse::saddlePad},
        {"saddle", &Horse::saddle},
        {"headCollar", &Horse::headCollar},
        {"decorationManeHead", &Horse::decorationManeHead},
        {"decorationManeNeck", &Horse::decorationManeNeck},
        {"decorationTail", &Horse::decorationTail},
        {"bandage1", &Horse::bandage1},
        {"bandage2", &Horse::bandage2},
        {"bandage3", &Horse::bandage3},
        {"bandage4", &Horse::bandage4},
        {"hoof1", &Horse::hoof1},
        {"hoof2", &Horse::hoof2},
        {"hoof3", &Horse::hoof3},
        {"hoof4", &Horse::hoof4},
        {"eye", &Horse::eye},
    };
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &(h.*(it->second));
}

// These parts get an accessory behaviour. Each also has an entry in fieldFor, so a new accessory
// slot needs its name in both places.
bool isAccessorySlot(const std::string& name) {
    static const char* const slots[] = {"blanket",   "saddlePad",          "saddle",         "headCollar",
                                        "bandage1",  "bandage2",           "bandage3",       "bandage4",
                                        "decorationTail", "decorationManeNeck", "decorationManeHead"};
    for (const char* s : slots)
        if (name == s) return true;
    return false;
}

GameObject* buildHorse(World& w, GameObject* parent) {
    auto rig = HorseRig::current();
    GameObject* root = w.create(rig ? rig->root : "Horse", parent);
    // The root draws nothing itself; it carries a renderer like every part of the tree.
    root->addComponent<SpriteRenderer>();
    auto* horse = root->addComponent<Horse>();
    // Without a rig the result is a bare root with its renderer and Horse component: no parts,
    // animator or audio source, so users of the part fields must expect null.
    if (!rig) return root;

    std::map<std::string, GameObject*> made{{rig->root, root}};
    for (const HorseRig::Part& p : rig->parts) {
        // Relies on the rig listing parents first. For a parent not yet made, the map lookup would
        // insert a null entry and the part would be created with a null parent.
        GameObject* o = w.create(p.name, made[p.parent]);
        made[p.name] = o;
        o->transform().setLocalPosition({p.position.x, p.position.y, 0});
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSortingOrder(p.order);
        auto* loader = o->addComponent<AutoSDSprites>();
        // Parts with an empty sprite name, such as slots, still get their loader but start without
        // a picture.
        if (!p.sprite.empty()) loader->loadSprite(p.sprite);
        if (isAccessorySlot(p.name)) o->addComponent<HorseAccessoryBehaviour>();
        if (GameObject** f = fieldFor(*horse, p.name)) *f = o;
        // The front and back parts are left out although they are tinted as fur; they are reached
        // through their own fields, so coatParts holds just the remaining fur parts.
        if (p.tint == "fur" && p.name != "front" && p.name != "back") horse->coatParts.push_back(o);
        if (p.tint == "outline") horse->outlineParts.push_back(o);
    }
    auto* animator = root->addComponent<Animator>();
    animator->controller = HorseAnimations::controllerFor(rig);
    root->addComponent<AudioSource>();
    // Called after the loop, when the root already has all its parts.
    horse->GetHorseDepth(root);
    return root;
}

}  // namespace
LUMO_PREFAB("Prefabs/Horse/Horse", buildHorse);
