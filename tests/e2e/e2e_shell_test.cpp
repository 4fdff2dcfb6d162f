// The real program driven through the X server: its two windows, the menu bar,
// the controls browser and sliders, drags in the view, Escape, and the ways to end it.
#include "e2e/modeler_session.h"

#include <gtest/gtest.h>

namespace {

const int kElbowPitch = 6;

// GoogleTest builds a new fixture for each test, so every test starts its own program and no
// camera, slider or draw mode carries over.
class ShellScenario : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the session's
    // windows without checking them again.
    void SetUp() override { ASSERT_TRUE(session.start()) << session.failure(); }

    // Ends the program through File > Exit and expects a clean exit.
    void expectCleanExit() {
        session.pickMenu(Menu::File, Exit);
        EXPECT_EQ(session.waitForExit(5.0), 0);
    }

    ModelerSession session;
};

TEST_F(ShellScenario, BothWindowsAppearWithTheirTitlesAndSizes) {
    WindowGeometry controls = session.x.geometry(session.controlsWindow);
    WindowGeometry model = session.x.geometry(session.modelWindow);
    EXPECT_EQ(controls.width, 395);
    EXPECT_EQ(controls.height, 326);
    EXPECT_EQ(model.width, 340);
    EXPECT_EQ(model.height, 296);
    // The view draws the scene, not a blank window.
    EXPECT_GT(session.settledModelPicture().distinctColours(), 100u);
    EXPECT_EQ(session.errorOutput(), "");
    expectCleanExit();
}

TEST_F(ShellScenario, ViewMenuChangesThePicture) {
    ScreenImage normal = session.settledModelPicture();
    session.pickMenu(Menu::View, Wireframe);
    ScreenImage wireframe = session.modelPictureChangedFrom(normal);
    // The 340 by 296 view has 100640 pixels, so 1000 is about 1% of it: a few stray pixels do not
    // pass as a new draw mode.
    EXPECT_GT(wireframe.differingPixels(normal), 1000u);
    // Captured again once settled, so that the next comparison does not start from a picture still
    // being redrawn.
    wireframe = session.settledModelPicture();
    session.pickMenu(Menu::View, FlatShaded);
    EXPECT_GT(session.modelPictureChangedFrom(wireframe).differingPixels(wireframe), 1000u);
    expectCleanExit();
}

TEST_F(ShellScenario, SliderDragThroughTheControlsWindowChangesThePicture) {
    ScreenImage before = session.settledModelPicture();
    session.selectControl(kElbowPitch);
    // The slider index counts the selected controls, not the browser's entries: control 6 is the
    // only one selected, so its slider is 0.
    session.dragSlider(0, 0.0, 0.6);  // "Elbow Pitch" from 0 to about 80 degrees
    ScreenImage after = session.modelPictureChangedFrom(before);
    EXPECT_GT(after.differingPixels(before), 500u);
    expectCleanExit();
}

TEST_F(ShellScenario, DragsInTheViewMoveTheCamera) {
    ScreenImage start = session.settledModelPicture();
    // Button 1 goes 60 pixels to the right from near the middle of the view.
    session.dragInView(1, 170, 150, 230, 150);  // rotate
    ScreenImage rotated = session.modelPictureChangedFrom(start);
    EXPECT_GT(rotated.differingPixels(start), 1000u);
    rotated = session.settledModelPicture();
    // Button 3 goes 50 pixels up, as y grows downwards in X.
    session.dragInView(3, 170, 150, 170, 100);  // dolly nearer
    EXPECT_GT(session.modelPictureChangedFrom(rotated).differingPixels(rotated), 1000u);
    expectCleanExit();
}

TEST_F(ShellScenario, EscapeInEitherWindowLeavesBothOpen) {
    for (XWindowId window : {session.controlsWindow, session.modelWindow}) {
        session.pressKeys(window, {"Escape"});
        // Gives the program time to react; checked at once, a window about to close would still
        // count as open.
        sleepSeconds(0.3);
        EXPECT_TRUE(session.bothWindowsOpen());
        EXPECT_TRUE(session.running());
    }
    expectCleanExit();
}

TEST_F(ShellScenario, CloseBoxOfTheModelWindowEndsWithStatusZero) {
    session.x.requestClose(session.modelWindow);
    EXPECT_EQ(session.waitForExit(5.0), 0);
    // The window that was not asked to close must go too.
    EXPECT_FALSE(session.x.isViewable(session.controlsWindow));
}

TEST_F(ShellScenario, CloseBoxOfTheControlsWindowEndsWithStatusZero) {
    session.x.requestClose(session.controlsWindow);
    EXPECT_EQ(session.waitForExit(5.0), 0);
    EXPECT_FALSE(session.x.isViewable(session.modelWindow));
}

TEST_F(ShellScenario, FileExitEndsWithStatusZero) {
    session.pickMenu(Menu::File, Exit);
    EXPECT_EQ(session.waitForExit(5.0), 0);
    // Read after the exit, so it also covers messages written while shutting down.
    EXPECT_EQ(session.errorOutput(), "");
}

} // namespace
