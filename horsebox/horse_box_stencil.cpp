/*
 * Rebuilds the trigger outlines from the sprites the horse's parts show at this moment, one child
 * per drawn part under a fresh root.
 */
#include "horsebox/horse_box_stencil.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/horse.h"

using namespace eng;

GameObject* HorseBoxStencil::rebuild(Horse& horse) {
    World& w = World::get();
    // Removed before the new root takes the same name, so a later find by name can't land on the
    // old one.
    if (GameObject* old = w.find(kObjectName)) w.destroyImmediate(old);
    GameObject* root = w.create(kObjectName);
    for (GameObject* part : {horse.front, horse.back, horse.maneNeck, horse.maneHead, horse.tail}) {
        auto* r = part ? part->getComponent<SpriteRenderer>() : nullptr;
        if (!r || !r->sprite()) continue;
        GameObject* o = w.create(part->name(), root);
        o->setTag("HorseDirtStencil");
        o->transform().setPosition(part->transform().position());
        // World scale and rotation go in as local values, which match only while the root's own
        // transform stays untouched.
        o->transform().setLocalScale(part->transform().lossyScale());
        o->transform().setLocalRotation(part->transform().rotation());
        auto* pc = o->addComponent<PolygonCollider2D>();
        pc->isTrigger = true;
        pc->paths.clear();
        pc->traceFromSprite(*r->sprite());
        pc->refresh();
    }
    return root;
}
