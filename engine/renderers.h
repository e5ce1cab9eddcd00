#pragma once
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"

namespace eng {

// Common to everything that draws: sorting layer, order in layer, bounds.
class Renderer : public Component {
public:
    const std::string& sortingLayer() const { return layer_; }
    void setSortingLayer(const std::string& l) { layer_ = l; }
    int sortingOrder() const { return order_; }
    void setSortingOrder(int o) { order_ = o; }
    int sortingLayerIndex() const;
    // World-space axis-aligned bounds of what is drawn.
    virtual Bounds bounds() const = 0;
    // True when it would draw something this frame.
    virtual bool visible() const { return isActiveAndEnabled(); }

private:
    std::string layer_ = "Default";
    int order_ = 0;
};

class SpriteRenderer : public Renderer {
public:
    enum class DrawMode { Simple, Sliced, Tiled };

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr s) { sprite_ = std::move(s); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool flipX = false;
    bool flipY = false;
    // Sliced: the sprite is stretched to `size` keeping its 9-slice borders; Tiled: repeated.
    DrawMode drawMode = DrawMode::Simple;
    Vec2 size{1, 1};  // world units, for Sliced/Tiled

    // Local size before the object's scale: the sprite size (Simple) or `size`.
    Vec2 localSize() const;
    Bounds bounds() const override;
    bool visible() const override { return isActiveAndEnabled() && sprite_ != nullptr && color_.a > 0; }

private:
    SpritePtr sprite_;
    Color color_ = Color::white();
};

// One or more lines of text drawn with SDL2_ttf. `fontSize` is the line height in world units.
class TextRenderer : public Renderer {
public:
    enum class Align { Left, Center, Right };
    enum class Anchor { Top, Middle, Bottom };

    TextRenderer();
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    std::string font = "Fonts/Comfortaa-Bold";
    float fontSize = 0.6f;
    Color color = Color::rgb8(74, 44, 26);
    Align alignment = Align::Center;
    Anchor anchor = Anchor::Middle;
    float lineSpacing = 1.0f;
    float maxWidth = 0;        // > 0: wraps words to this width (world units)
    Color outlineColor = Color::clear();
    float outlineWidth = 0;    // world units; 0 = none

    // Width of the widest line in world units (before the object's scale).
    float width() const;
    float height() const;
    Bounds bounds() const override;
    bool visible() const override { return isActiveAndEnabled() && !text_.empty() && color.a > 0; }

private:
    std::string text_;
};

}  // namespace eng
