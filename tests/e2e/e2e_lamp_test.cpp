// The lamp scene in the real program: an action played by the animation timer,
// and a start with a texture file that cannot be used and one that is missing.
#include "e2e/modeler_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int kMood = 12;
const int kAction = 13;

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

TEST(LampScenario, PokeInTheHappyMoodPlaysAndThenHolds) {
    ModelerSession session;
    ASSERT_TRUE(session.start()) << session.failure();
    session.pickMenu(Menu::Animate, Enable);
    session.selectControl(kMood);
    session.selectControl(kAction, true);
    session.dragSlider(0, 0.0, 1.0 / 3.0);  // Mood 1: happy
    sleepSeconds(0.2);
    session.dragSlider(1, 0.0, 1.0 / 3.0);  // Action 1: poke; the action clock restarts

    // While the action plays (60 frames, about 1.5 s) the picture keeps changing.
    int changes = 0;
    ScreenImage previous = session.x.capture(session.modelWindow);
    for (int i = 0; i < 4; ++i) {
        sleepSeconds(0.1);
        ScreenImage current = session.x.capture(session.modelWindow);
        changes += current != previous;
        previous = current;
    }
    EXPECT_GE(changes, 3) << "the lamp did not move while poking";

    // Then it holds its last pose although the timer keeps redrawing.
    bool held = false;
    for (int attempt = 0; attempt < 30 && !held; ++attempt) {
        ScreenImage first = session.x.capture(session.modelWindow);
        sleepSeconds(0.2);
        held = session.x.capture(session.modelWindow) == first;
    }
    EXPECT_TRUE(held) << "the lamp kept moving after the action";
    ScreenImage still = session.x.capture(session.modelWindow);
    sleepSeconds(0.5);
    EXPECT_EQ(session.x.capture(session.modelWindow), still);

    session.pickMenu(Menu::File, Exit);
    EXPECT_EQ(session.waitForExit(5.0), 0);
    EXPECT_EQ(session.errorOutput(), "");
}

TEST(LampScenario, ATruncatedTextureIsNamedOnceAndAMissingOneComesFromTheDataFolder) {
    ModelerSession::Options options;
    options.missingTextures = {"monster.bmp"};
    options.truncatedTextures = {"steel.bmp"};
    ModelerSession session(options);
    ASSERT_TRUE(session.start()) << session.failure();
    EXPECT_TRUE(session.bothWindowsOpen());
    EXPECT_GT(session.settledModelPicture().distinctColours(), 100u);

    // The truncated file in the working directory is used and named; the missing
    // one is read from the build tree's data folder.
    const std::string errors = session.errorOutput();
    for (const char* name : kTextureNames) {
        bool unusable = std::string(name) == "steel.bmp";
        EXPECT_EQ(occurrences(errors, name), unusable ? 1u : 0u) << name << " in:\n" << errors;
    }
    EXPECT_NE(errors.find("Texture \"steel.bmp\" not used: its pixel data is truncated"), std::string::npos)
        << errors;

    session.x.requestClose(session.modelWindow);
    EXPECT_EQ(session.waitForExit(5.0), 0);
}

} // namespace
