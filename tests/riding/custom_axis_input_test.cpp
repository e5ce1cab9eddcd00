// The keyboard steers like a finger on the stick: it wins while a key pushes, the axis comes
// back to rest when the key is let go, and a resting keyboard leaves the on-screen stick alone.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "riding/custom_axis_input.h"

using eng::Input;
using eng::Key;

TEST(CustomAxisInput, KeysPushAndLetGoAndLeaveTheStickAlone) {
    Input& in = Input::get();
    in.reset();
    CustomAxisInput::reset();
    in.setKey(Key::Up, true);
    in.setKey(Key::Right, true);
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_FLOAT_EQ(CustomAxisInput::vertical, 1.f);
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 1.f);
    in.setKey(Key::Up, false);
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_FLOAT_EQ(CustomAxisInput::vertical, 0.f) << "the horse stops changing lanes when the key is let go";
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 1.f);
    in.setKey(Key::Right, false);
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 0.f);
    // A finger on the on-screen stick: the idle keyboard does not undo it.
    CustomAxisInput::vertical = -0.5f;
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_FLOAT_EQ(CustomAxisInput::vertical, -0.5f);
    in.setKey(Key::Shift, true);
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_TRUE(CustomAxisInput::boost);
    in.setKey(Key::Shift, false);
    CustomAxisInput::applyKeyboardAndPad();
    EXPECT_FALSE(CustomAxisInput::boost);
    in.reset();
    CustomAxisInput::reset();
}
