#pragma once
// The one stick-and-boost holder of the whole game. The on-screen stick and the boost button
// write it; the riding game and the catching games read it. The keyboard (arrows / WASD,
// shift) and a game pad feed the same values, so a desktop player steers like a finger.
class CustomAxisInput {
public:
    static inline float horizontal = 0;  // -1 .. 1, rightward push
    static inline float vertical = 0;    // -1 .. 1, upward push
    static inline bool boost = false;    // boost held

    static void reset() {
        horizontal = 0;
        vertical = 0;
        boost = false;
        keyBoostWasHeld = keyPushedX = keyPushedY = false;
    }

    // Mixes this frame's keyboard and pad into the holder: an axis the keys or the pad push
    // wins over a resting on-screen stick, and shift or the pad's boost button holds boost
    // while held. Call once a frame after the on-screen stick has written its values.
    static void applyKeyboardAndPad();

    // Keyboard boost held in the previous frame, so releasing shift ends a key boost but never
    // one a finger holds on the on-screen button.
    static inline bool keyBoostWasHeld = false;
    // The same for the two axes.
    static inline bool keyPushedX = false, keyPushedY = false;
};
