#pragma once
// A world with the generated content, for tests that build real horses and cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"

namespace horsetest {

class HorseWorld : public ::testing::Test {
protected:
    void SetUp() override {
        eng::World::reset();
        eng::Time::get().reset();
        eng::Resources::get().setContentDir(LUMO_CONTENT_DIR);
        dataDir = std::filesystem::temp_directory_path() / ("lumo-horse-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        eng::PlatformServices::setDataDir(dataDir.string());
    }
    void TearDown() override {
        eng::World::reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // A live controller with a fresh save in the test's own data folder.
    LumoControl* controller() {
        eng::GameObject* o = eng::World::get().create("LumoControl");
        return o->addComponent<LumoControl>();
    }
    // Steps the world like a frame of the app (no physics, no drawing).
    static void frame(float dt = 1.f / 60.f) {
        eng::Time::get().beginFrame(dt);
        auto& w = eng::World::get();
        w.runStarts();
        w.runUpdate();
        w.runRoutines();
        w.runLateUpdate();
        w.endFrame();
    }
    std::filesystem::path dataDir;
};

}  // namespace horsetest
