#pragma once
// Where the brush and the comb leave strands: touch outlines tagged "HorseDirtStencil"
// that cover the horse's coat, mane and tail. They lie outside the horse's own tree, so
// the horse's tags and its rebuilt outlines never touch them; they are rebuilt whenever
// the horse is redrawn (a new mane or tail changes the shape).
namespace eng { class GameObject; }
class Horse;

class HorseBoxStencil {
public:
    static constexpr const char* kObjectName = "HorseDirtStencil";
    // Replaces the stencil of this horse; returns its root.
    static eng::GameObject* rebuild(Horse& horse);
};
