// The application shell on a real display: Init, the controls browser and the
// slider pane, slider and menu redraws, the animation timer, the mouse in the
// view, and window closing. Events are injected with Fl::handle and the loop
// is pumped; the view counts its draws.
#include "controls/control_table.h"
#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "draw/draw_settings.h"
#include "support/gl_window.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <vector>

namespace {

// A plain view that counts its frames.
class CountingView : public ModelerView {
public:
    CountingView(int x, int y, int w, int h, const char* label) : ModelerView(x, y, w, h, label) {}
    void draw() override {
        ModelerView::draw();
        // Incremented after the base class has drawn, so a change in the count means a whole frame
        // was drawn, not merely requested. Tests compare differences of it and do not rely on its
        // absolute value beyond being above zero.
        ++draws;
    }
    int draws = 0;
};

// The factory is a plain function without a user-data argument, so this global carries the view
// back to the test with its concrete type. It holds the view of the latest Init and does not own
// it.
CountingView* lastCountingView = nullptr;

ModelerView* createCountingView(int x, int y, int w, int h, const char* label) {
    lastCountingView = new CountingView(x, y, w, h, label);
    return lastCountingView;
}

// FLTK keeps the event state in globals: start every injected event from scratch.
void resetEventState() {
    Fl::e_x = Fl::e_y = Fl::e_x_root = Fl::e_y_root = 0;
    Fl::e_state = 0;
    Fl::e_keysym = 0;
    Fl::e_clicks = 0;
    Fl::e_is_click = 0;
    // Points at an empty string rather than null, so code that reads the event's text finds a
    // terminated string; e_length below agrees with it.
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
}

// Sends a mouse event at window coordinates (x, y) of a top-level window.
int sendMouse(Fl_Window* window, int event, int button, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    // FLTK keeps both window and screen coordinates and the two must agree. With a window at (50,
    // 80), a press at (100, 100) gets the root position (150, 180).
    Fl::e_x_root = window->x() + x;
    Fl::e_y_root = window->y() + y;
    // Fl::event_button() is derived from the key symbol by subtracting FL_Button, so this is how
    // the handler learns which button it was.
    Fl::e_keysym = FL_Button + button;
    // A release leaves no button held. Buttons 1 to 3 set their own state bit; higher numbers
    // leave e_state as it was, so pressing button 4 during a left drag still reports the left
    // button as held.
    if (event == FL_RELEASE)
        Fl::e_state = 0;
    else if (button >= 1 && button <= 3)
        Fl::e_state = FL_BUTTON(button);
    return Fl::handle(event, window);
}

int sendKey(Fl_Window* window, int key) {
    Fl::e_keysym = key;
    Fl::e_state = 0;
    // Escape carries its one-character text, as a real key press would, and e_length must match
    // it. Other keys are sent without text.
    Fl::e_text = const_cast<char*>(key == FL_Escape ? "\033" : "");
    Fl::e_length = key == FL_Escape ? 1 : 0;
    // Sent as FL_KEYBOARD, not as a shortcut: if no widget takes the key, FLTK itself offers it
    // again as FL_SHORTCUT, which the Escape test below relies on.
    return Fl::handle(FL_KEYBOARD, window);
}

// Gives each test a freshly initialised application with a counting view. The pointers here are
// borrowed from the singleton and are valid from SetUp until TearDown destroys it. The windows
// start hidden, so a test that needs frames calls showWindows first.
class AppGuiTest : public testing::Test {
protected:
    void SetUp() override {
        resetEventState();
        // The application is a singleton, so an instance left by an earlier test has to go before
        // Instance can return a new one whose Init has not run.
        ModelerApplication::Destroy();
        // Filled before Init, which takes the ranges, steps, start values and names from these
        // records.
        fillControlTable(table);
        app = ModelerApplication::Instance();
        app->Init(createCountingView, table, LampControlCount);
        windows = app->windows;
        // Set by the factory while Init ran, so this must come after Init.
        view = lastCountingView;
    }

    void TearDown() override {
        // The marks live in the static menu table and the mode and quality in the DrawSettings
        // singleton, so both outlast this test. Picking entries 8 (Normal) and 12 (Medium) runs
        // their callbacks and restores marks and settings together, which needs the windows to
        // still exist.
        windows->menuBar->picked(&ModelerWindows::menuTable[8]);
        windows->menuBar->picked(&ModelerWindows::menuTable[12]);
        // Clears the check mark without running its callback; the animating flag belongs to the
        // instance and goes with it on the next line.
        ModelerWindows::enableItem->clear();
        ModelerApplication::Destroy();
        // A tick armed by the test is held by FLTK, not by the application, and would outlive it.
        // No events are pumped between Destroy and this line, so the tick cannot run in between.
        Fl::remove_timeout(ModelerApplication::OnAnimationTick);
        pumpFor(0.05);
        resetEventState();
    }

    // Shows the windows and waits for the first frame of the view and the controls window.
    void showWindows() {
        windows->Show();
        // A window counts as shown before anything is painted, so the view's draw count is waited
        // for as well. Without that, the first frame could land inside a test's own measurement.
        ASSERT_TRUE(pumpUntil([&] { return windows->controlsWindow->shown() && view->draws > 0; }));
        // Lets follow-up redraws from mapping the windows finish, so they are not counted later.
        pumpFor(0.05);
    }

    // Lets pending redraws happen and returns how many frames the view drew.
    int drawsAfterCheck() {
        // FLTK collects redraw requests and paints them when the loop runs. The second check
        // paints what events handled during the first one requested. Many tests call this and drop
        // the result, just to start counting from a state with nothing pending.
        int before = view->draws;
        Fl::check();
        Fl::check();
        return view->draws - before;
    }

    void selectLines(const std::vector<int>& controls) {
        // Clears the earlier selection, so the list given is the whole selection and not an
        // addition to it. An empty list therefore hides every control.
        windows->controlsBrowser->deselect();
        for (int control : controls)
            windows->controlsBrowser->select(control + 1);
        // Selecting lines from code does not run the browser's callback, so it is called here as a
        // click would; it is what shows and hides the labels and sliders.
        windows->controlsBrowser->do_callback();
        pumpFor(0.05);  // the pack stacks its visible children when it draws
    }

    int pick(int entry) {
        // picked() flips the item's mark and runs its callback, like a choice made with the mouse,
        // without opening the menu. The returned frame count covers the redraw that the callback
        // asked for.
        windows->menuBar->picked(&ModelerWindows::menuTable[entry]);
        return drawsAfterCheck();
    }

    // The labels point at the names stored in these records instead of copying them, so the table
    // must outlive the widgets. As a member it does: TearDown destroys the application before the
    // fixture's members go.
    ControlSpec table[LampControlCount];
    ModelerApplication* app = nullptr;
    ModelerWindows* windows = nullptr;
    CountingView* view = nullptr;
};

TEST_F(AppGuiTest, InitBuildsOneHiddenLabelAndSliderPerControl) {
    EXPECT_EQ(app->GetControlCount(), LampControlCount);
    EXPECT_FALSE(app->animating);
    ASSERT_EQ(windows->controlsBrowser->size(), LampControlCount);
    // Two children per control: 17 controls make 34. Height, slot 3, has its label at child 6 and
    // its slider at child 7.
    ASSERT_EQ(windows->sliderPack->children(), 2 * LampControlCount);
    for (int i = 0; i < LampControlCount; ++i) {
        SCOPED_TRACE(table[i].name);
        // Browser lines count from 1 while control slots count from 0, hence i + 1 here and in
        // every select call.
        EXPECT_STREQ(windows->controlsBrowser->text(i + 1), table[i].name);
        EXPECT_FALSE(windows->controlsBrowser->selected(i + 1));
        Fl_Box* label = app->labelBoxes[i];
        Fl_Value_Slider* slider = app->sliders[i];
        // The pack holds label i, slider i, label i + 1, ...
        EXPECT_EQ(windows->sliderPack->child(2 * i), label);
        EXPECT_EQ(windows->sliderPack->child(2 * i + 1), slider);
        EXPECT_EQ(label->label(), table[i].name);  // referred to, not copied
        EXPECT_FALSE(label->visible());
        EXPECT_FALSE(slider->visible());
        EXPECT_EQ(slider->minimum(), static_cast<double>(table[i].minimum));
        EXPECT_EQ(slider->maximum(), static_cast<double>(table[i].maximum));
        EXPECT_EQ(app->GetControlValue(i), static_cast<double>(table[i].value));
    }
    // Initial values that the lamp relies on.
    EXPECT_EQ(app->GetControlValue(LampPitchControl), 45.0);
    EXPECT_EQ(app->GetControlValue(Height), 1.0);
    EXPECT_EQ(app->GetControlValue(LightRed), 5.0);
    EXPECT_EQ(app->sliders[Reel]->minimum(), 0.0);
    // The range of Reel runs downwards. Its ends must stay in this order, minimum 0 and maximum
    // -90, and not be swapped into ascending order.
    EXPECT_EQ(app->sliders[Reel]->maximum(), -90.0);
    EXPECT_EQ(app->sliders[BaseRotation]->maximum(), 359.0);
    EXPECT_EQ(app->sliders[BasePitch]->step(), 1.0);

    // The view is the factory's, as large as the window, in place of the placeholder.
    EXPECT_EQ(windows->view, view);
    EXPECT_EQ(windows->modelWindow->children(), 1);
    EXPECT_EQ(view->parent(), windows->modelWindow);
    EXPECT_EQ(windows->modelWindow->resizable(), view);
    EXPECT_EQ(view->w(), 340);
    EXPECT_EQ(view->h(), 296);
}

TEST_F(AppGuiTest, FractionalSliderStepsArriveWidenedFromFloat) {
    // The toolkit keeps a step as a decimal fraction of at most nine digits, so the
    // float 0.1 (0.100000001490116...) arrives as 0.100000001, not as 0.1.
    for (int control : {XPosition, YPosition, ZPosition, Height, LightRed, LightGreen, LightBlue}) {
        SCOPED_TRACE(table[control].name);
        double step = app->sliders[control]->step();
        EXPECT_NE(step, 0.1);
        // The tolerance separates the two candidates: 0.100000001 lies about 0.5e-9 from the
        // widened float and passes, while 0.1 lies about 1.5e-9 away and would fail.
        EXPECT_NEAR(step, static_cast<double>(0.1f), 1e-9);
    }
}

TEST_F(AppGuiTest, SliderValueBoxesShowTheStepsDecimals) {
    // FLTK's format() expects room for 128 characters.
    char text[128];
    const std::pair<int, const char*> shown[] = {{XPosition, "0.0"}, {Height, "1.0"},
                                                 {LampPitchControl, "45"}, {LightBlue, "5.0"}};
    for (const auto& [control, expected] : shown) {
        app->sliders[control]->format(text);
        EXPECT_STREQ(text, expected) << table[control].name;
    }
}

TEST_F(AppGuiTest, SetControlValueStoresExactlyWithoutRedrawing) {
    showWindows();
    drawsAfterCheck();
    app->SetControlValue(Reel, 20.0);  // outside 0 .. -90, not clamped
    app->SetControlValue(XPosition, 0.123456789);  // not rounded to the step
    EXPECT_EQ(app->GetControlValue(Reel), 20.0);
    EXPECT_EQ(app->sliders[Reel]->value(), 20.0);
    EXPECT_EQ(app->GetControlValue(XPosition), 0.123456789);
    pumpFor(0.1);
    EXPECT_EQ(drawsAfterCheck(), 0);
}

TEST_F(AppGuiTest, BrowserShowsExactlyTheSelectedControlsInIndexOrder) {
    showWindows();
    // Each selection replaces the one before. The lists include slots out of order, to show that
    // the click order does not matter, and an empty one, which must hide what the previous round
    // left visible.
    const std::vector<std::vector<int>> selections = {
        {Height}, {Height, XPosition}, {LightBlue, BaseRotation, Reel}, {}, {Mood, Action, XPosition}};
    for (const std::vector<int>& selection : selections) {
        SCOPED_TRACE(testing::PrintToString(selection));
        selectLines(selection);
        std::set<int> shown(selection.begin(), selection.end());
        int row = 0;  // each shown control takes two 20-pixel rows, in index order
        for (int i = 0; i < LampControlCount; ++i) {
            bool selected = shown.count(i) != 0;
            EXPECT_EQ(app->labelBoxes[i]->visible() != 0, selected) << table[i].name;
            EXPECT_EQ(app->sliders[i]->visible() != 0, selected) << table[i].name;
            if (!selected)
                continue;
            int top = windows->sliderPack->y();
            // For {Height, XPosition} the X Position label is at top and its slider at top + 20;
            // the Height label follows at top + 40 and its slider at top + 60. Hidden controls
            // take up no rows.
            EXPECT_EQ(app->labelBoxes[i]->y(), top + 20 * row) << table[i].name;
            EXPECT_EQ(app->sliders[i]->y(), top + 20 * (row + 1)) << table[i].name;
            row += 2;
        }
    }
}

TEST_F(AppGuiTest, HeightThenXPositionStacksXPositionOnTop) {
    showWindows();
    windows->controlsBrowser->select(Height + 1);
    windows->controlsBrowser->do_callback();
    // Added without deselecting, so the second callback sees both lines selected. The later choice
    // must still go above the earlier one, because stacking follows the slot and not the time of
    // selection.
    windows->controlsBrowser->select(XPosition + 1);
    windows->controlsBrowser->do_callback();
    pumpFor(0.05);
    EXPECT_LT(app->labelBoxes[XPosition]->y(), app->sliders[XPosition]->y());
    EXPECT_LT(app->sliders[XPosition]->y(), app->labelBoxes[Height]->y());
    EXPECT_LT(app->labelBoxes[Height]->y(), app->sliders[Height]->y());
}

TEST_F(AppGuiTest, DraggingASliderRedrawsTheViewOnEveryChange) {
    showWindows();
    selectLines({Lean});
    Fl_Value_Slider* slider = app->sliders[Lean];
    Fl_Window* window = windows->controlsWindow;
    // Left of the track is the value box; the knob starts at the track's left end.
    int x = slider->x() + 60;
    const int y = slider->y() + slider->h() / 2;
    drawsAfterCheck();
    double last = slider->value();
    int changes = 0, draws = 0;
    // Sends one event at the current pointer position and adds up the frames it caused. As the
    // pointer moves right along a range that rises from 0 to 90, each change must be an increase.
    auto send = [&](int event) {
        sendMouse(window, event, 1, x, y);
        draws += drawsAfterCheck();
        if (slider->value() != last) {
            ++changes;
            EXPECT_GT(slider->value(), last);
        }
        last = slider->value();
    };
    send(FL_PUSH);  // the knob jumps to the pointer
    for (int step = 0; step < 5; ++step) {
        x += 20;
        send(FL_DRAG);
    }
    send(FL_RELEASE);
    // One change from the press and one from each of the five 20-pixel drags; the release changes
    // nothing. The next line then requires one frame per change and none for the release.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(draws, changes);
    EXPECT_EQ(app->GetControlValue(Lean), last);
    EXPECT_EQ(last, std::round(last));  // rounded to the slider's step of 1
}

TEST_F(AppGuiTest, SeveralRedrawRequestsCostOneFrame) {
    showWindows();
    drawsAfterCheck();
    // A redraw request just marks the view as damaged. The three callbacks run without the event
    // loop in between, so their requests merge into one frame.
    for (int i = 0; i < 3; ++i)
        ModelerApplication::OnValueChanged(app->sliders[i], nullptr);
    EXPECT_EQ(drawsAfterCheck(), 1);
}

TEST_F(AppGuiTest, ViewMenuSetsTheDrawingStateAndRedrawsOnce) {
    showWindows();
    drawsAfterCheck();
    // A reference to the singleton, so the checks below see the state after each pick.
    const DrawSettings& settings = DrawSettings::instance();
    EXPECT_EQ(pick(10), 1);
    EXPECT_EQ(settings.drawMode, DrawMode::Wireframe);
    EXPECT_EQ(pick(11), 1);
    EXPECT_EQ(settings.quality, RenderQuality::High);
    EXPECT_EQ(settings.drawMode, DrawMode::Wireframe);
    // Mode and quality are separate radio groups, so choosing High (11) must leave the mark on
    // Wireframe (10).
    EXPECT_TRUE(ModelerWindows::menuTable[10].value() && ModelerWindows::menuTable[11].value());
    EXPECT_EQ(pick(9), 1);
    EXPECT_EQ(settings.drawMode, DrawMode::FlatShaded);
    EXPECT_EQ(pick(14), 1);
    EXPECT_EQ(settings.quality, RenderQuality::Poor);
    EXPECT_EQ(pick(13), 1);
    EXPECT_EQ(settings.quality, RenderQuality::Low);
    EXPECT_EQ(pick(8), 1);
    EXPECT_EQ(settings.drawMode, DrawMode::Normal);
    EXPECT_EQ(pick(12), 1);
    EXPECT_EQ(settings.quality, RenderQuality::Medium);
}

TEST_F(AppGuiTest, AnimateEnableRedrawsAboutFortyTimesASecond) {
    showWindows();
    Fl::add_timeout(0.0, ModelerApplication::OnAnimationTick);  // as Run arms it
    auto framesDuring = [&](double seconds) {
        int before = view->draws;
        pumpFor(seconds);
        return view->draws - before;
    };
    pumpFor(0.1);
    EXPECT_EQ(framesDuring(0.3), 0) << "the timer runs but does not redraw while off";

    windows->menuBar->picked(ModelerWindows::enableItem);
    EXPECT_TRUE(app->animating);
    int frames = framesDuring(1.0);
    // At about 40 ticks a second, the lower bound leaves room for a slow machine. The upper bound
    // would catch a second timer chain running beside the first, which would give around 80.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 45);

    windows->menuBar->picked(ModelerWindows::enableItem);
    EXPECT_FALSE(app->animating);
    // Lets a frame requested just before the switch-off be drawn, so it does not count against the
    // zero expected next.
    pumpFor(0.1);
    EXPECT_EQ(framesDuring(0.3), 0);
}

TEST_F(AppGuiTest, RunShowsTheWindowsAndReturnsZeroAfterExit) {
    // Driven from timeouts inside the loop that Run enters.
    struct Script {
        // FLTK timeouts take a plain function and a void pointer, so the lambdas below cannot
        // capture anything. What they need and what they find out travels through this struct.
        ModelerWindows* windows;
        CountingView* view;
        bool sawWindows = false;
        int framesAnimated = 0;
        int startFrames = 0;
        bool timedOut = false;
        static void endLoop(void* data) {
            Script* s = static_cast<Script*>(data);
            s->timedOut = true;
            // Run's loop ends when no window is left shown, so hiding both is enough to get out of
            // it.
            s->windows->hideBoth();
        }
    } script{windows, view};
    Fl::add_timeout(0.3, [](void* data) {
        Script* s = static_cast<Script*>(data);
        s->sawWindows = s->windows->controlsWindow->shown() && s->windows->modelWindow->shown() &&
                        s->view->shown() && s->view->draws > 0;
        // Turns the animation on from inside the running loop. The frame count is taken right
        // after, so just the frames drawn while animating are measured.
        s->windows->menuBar->picked(ModelerWindows::enableItem);
        s->startFrames = s->view->draws;
    }, &script);
    Fl::add_timeout(0.8, [](void* data) {
        Script* s = static_cast<Script*>(data);
        // The two timeouts are half a second apart, which at about 40 frames a second gives
        // roughly 20.
        s->framesAnimated = s->view->draws - s->startFrames;
        s->windows->menuBar->picked(&ModelerWindows::menuTable[5]);  // File > Exit
    }, &script);
    // Should Exit fail to end the loop, this ends it so that the test fails instead of hanging.
    Fl::add_timeout(5.0, Script::endLoop, &script);
    EXPECT_EQ(app->Run(), 0);
    // The script lives on this function's stack. When Exit works, Run returns long before the five
    // seconds are over, and a timeout still pending would later write to an object that is gone.
    Fl::remove_timeout(Script::endLoop, &script);
    EXPECT_FALSE(script.timedOut) << "File > Exit did not end the event loop";
    EXPECT_TRUE(script.sawWindows);
    EXPECT_GE(script.framesAnimated, 8);  // about 20 in half a second
    EXPECT_FALSE(windows->controlsWindow->shown());
    EXPECT_FALSE(windows->modelWindow->shown());
}

TEST(AppWithoutControls, InitWithNoRecordsLeavesTheBrowserAndThePaneEmpty) {
    ModelerApplication::Destroy();
    ModelerApplication* app = ModelerApplication::Instance();
    app->Init(createCountingView, nullptr, 0);
    EXPECT_EQ(app->GetControlCount(), 0);
    EXPECT_EQ(app->windows->controlsBrowser->size(), 0);
    EXPECT_EQ(app->windows->sliderPack->children(), 0);
    app->windows->Show();
    EXPECT_TRUE(pumpUntil([&] { return lastCountingView->draws > 0; }));
    app->windows->controlsBrowser->do_callback();  // nothing to show or hide
    // This test has no fixture, so it destroys its own instance.
    ModelerApplication::Destroy();
}

// Mouse drags in the view move the camera by the button: left rotates, middle
// pans, right dollies; every event redraws.
TEST_F(AppGuiTest, DragsInTheViewMoveTheCamera) {
    showWindows();
    struct Case {
        const char* what;
        // The pointer's total movement in pixels, followed by the camera state expected after it.
        int button, dx, dy;
        float elevation, azimuth, dolly, lookAt[3];
    };
    // The azimuth of a new camera, in single precision like the camera's own fields.
    const float pi = 3.1415927f;
    // The expected values follow from the drag rates: 90 pixels turn by 1 radian, 100 pixels dolly
    // by 8 and 100 pixels pan by 3. Panning down moves along the tilted view's own up direction,
    // so at elevation 0.2 the 3 units split into about 2.94 in y and -0.60 in z. The sideways 30
    // pixels of "dolly up" must have no effect.
    const Case cases[] = {
        {"rotate right", 1, 90, 0, 0.2f, pi - 1.0f, -20.0f, {0, 0, 0}},
        {"rotate down", 1, 0, 90, 1.2f, pi, -20.0f, {0, 0, 0}},
        {"dolly down", 3, 0, 100, 0.2f, pi, -28.0f, {0, 0, 0}},
        {"dolly up", 3, 30, -100, 0.2f, pi, -12.0f, {0, 0, 0}},
        {"pan right", 2, 100, 0, 0.2f, pi, -20.0f, {-3, 0, 0}},
        {"pan down", 2, 0, 100, 0.2f, pi, -20.0f, {0, 3 * std::cos(0.2f), -3 * std::sin(0.2f)}},
    };
    Fl_Window* window = windows->modelWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *view->camera = OrbitCamera();
        // Chosen so that every case stays within the 340 x 296 view: the furthest points are x =
        // 220, y = 200 and y = 0.
        const int x0 = 120, y0 = 100;
        drawsAfterCheck();
        ASSERT_EQ(sendMouse(window, FL_PUSH, c.button, x0, y0), 1);
        EXPECT_EQ(drawsAfterCheck(), 1);
        const int steps = 5;
        for (int s = 1; s <= steps; ++s) {
            // Multiplying before dividing makes the last step land exactly on the full distance:
            // 90 pixels become 18, 36, 54, 72, 90. The small moves must add up to the same camera
            // as the whole drag.
            sendMouse(window, FL_DRAG, c.button, x0 + c.dx * s / steps, y0 + c.dy * s / steps);
            EXPECT_EQ(drawsAfterCheck(), 1);
        }
        sendMouse(window, FL_RELEASE, c.button, x0 + c.dx, y0 + c.dy);
        EXPECT_EQ(drawsAfterCheck(), 1);
        const OrbitCamera& camera = *view->camera;
        EXPECT_EQ(camera.dragMode, DragMode::None);
        EXPECT_NEAR(camera.elevation, c.elevation, 1e-5);
        EXPECT_NEAR(camera.azimuth, c.azimuth, 1e-5);
        EXPECT_NEAR(camera.dolly, c.dolly, 1e-4);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(camera.lookAt[k], c.lookAt[k], 1e-4) << k;
    }
}

TEST_F(AppGuiTest, OtherButtonsRedrawButLeaveTheDragMode) {
    showWindows();
    Fl_Window* window = windows->modelWindow;
    OrbitCamera& camera = *view->camera;
    for (int other : {4, 8}) {
        SCOPED_TRACE(other);
        camera = OrbitCamera();
        drawsAfterCheck();
        // With no drag under way the press records nothing and the drag only moves the pointer.
        EXPECT_EQ(sendMouse(window, FL_PUSH, other, 50, 60), 1);
        EXPECT_EQ(drawsAfterCheck(), 1);
        EXPECT_EQ(camera.dragMode, DragMode::None);
        sendMouse(window, FL_DRAG, other, 80, 90);
        EXPECT_EQ(drawsAfterCheck(), 1);
        EXPECT_EQ(camera.azimuth, OrbitCamera().azimuth);
        // The pointer position is recorded even when no drag mode is active.
        EXPECT_EQ(camera.lastX, 80.0f);
        EXPECT_EQ(sendMouse(window, FL_RELEASE, other, 80, 90), 1);
        EXPECT_EQ(drawsAfterCheck(), 1);

        // During a rotate drag the press and release of another button keep rotating.
        sendMouse(window, FL_PUSH, 1, 100, 100);
        EXPECT_EQ(sendMouse(window, FL_PUSH, other, 100, 100), 1);
        EXPECT_EQ(drawsAfterCheck(), 1);
        EXPECT_EQ(camera.dragMode, DragMode::Rotate);
        sendMouse(window, FL_RELEASE, other, 100, 100);
        EXPECT_EQ(camera.dragMode, DragMode::Rotate);
        sendMouse(window, FL_DRAG, 1, 190, 100);
        // The pointer went from 100 to 190, and 90 pixels turn by 1 radian. The full amount shows
        // that the other button's press and release did not interrupt the drag.
        EXPECT_NEAR(camera.azimuth, OrbitCamera().azimuth - 1.0f, 1e-5);
        sendMouse(window, FL_RELEASE, 1, 190, 100);
        EXPECT_EQ(camera.dragMode, DragMode::None);
    }
}

TEST_F(AppGuiTest, TheLastPressDecidesTheDrag) {
    showWindows();
    Fl_Window* window = windows->modelWindow;
    OrbitCamera& camera = *view->camera;
    sendMouse(window, FL_PUSH, 1, 100, 100);
    EXPECT_EQ(camera.dragMode, DragMode::Rotate);
    sendMouse(window, FL_PUSH, 3, 100, 100);
    EXPECT_EQ(camera.dragMode, DragMode::Dolly);
    sendMouse(window, FL_DRAG, 3, 100, 150);
    // 50 pixels down dolly by 4, from -20 to -24. The unchanged elevation below shows that the
    // rotation begun by the first press no longer applies.
    EXPECT_NEAR(camera.dolly, -24.0f, 1e-4);
    EXPECT_EQ(camera.elevation, 0.2f);
    sendMouse(window, FL_RELEASE, 1, 100, 150);  // any of the three ends it
    EXPECT_EQ(camera.dragMode, DragMode::None);
}

TEST_F(AppGuiTest, MotionKeysAndWheelAreNotTheViewsBusiness) {
    showWindows();
    drawsAfterCheck();
    Fl::e_x = 100;
    Fl::e_y = 100;
    Fl::e_dy = 1;
    for (int event : {FL_MOVE, FL_KEYBOARD, FL_MOUSEWHEEL, FL_ENTER, FL_LEAVE, FL_FOCUS}) {
        SCOPED_TRACE(event);
        // Calls the view directly instead of going through Fl::handle, so the result is the view's
        // own answer. Zero means the event was not taken and FLTK may offer it elsewhere.
        EXPECT_EQ(view->handle(event), 0);
    }
    // resetEventState does not cover the wheel distance, so it is put back here and does not leak
    // into later tests.
    Fl::e_dy = 0;
    EXPECT_EQ(drawsAfterCheck(), 0);
    EXPECT_EQ(view->camera->dragMode, DragMode::None);
    EXPECT_EQ(view->camera->lastX, 0.0f);
}

// Wraps a window's callback to see which event reached it.
struct CallbackSpy {
    static void record(Fl_Widget* widget, void* data) {
        CallbackSpy* spy = static_cast<CallbackSpy*>(data);
        // Notes the event current at the time of the call, then forwards to the original callback
        // with its own data, so the window still behaves as it does without the spy.
        spy->events.push_back(Fl::event());
        spy->original(widget, spy->originalData);
    }
    void attach(Fl_Window* window) {
        // Both must be saved before the next call overwrites them.
        original = window->callback();
        originalData = window->user_data();
        window->callback(record, this);
    }
    void detach(Fl_Window* window) { window->callback(original, originalData); }

    Fl_Callback* original = nullptr;
    void* originalData = nullptr;
    std::vector<int> events;
};

TEST_F(AppGuiTest, EscapeReachesTheWindowCallbackButClosesNothing) {
    showWindows();
    for (Fl_Window* window : {windows->controlsWindow, windows->modelWindow}) {
        SCOPED_TRACE(window->label());
        CallbackSpy spy;
        spy.attach(window);
        Fl::focus(window);
        sendKey(window, FL_Escape);
        pumpFor(0.05);
        // Done before the assertion below: a failing ASSERT leaves the function, and the window
        // would keep a pointer to the destroyed spy.
        spy.detach(window);
        ASSERT_EQ(spy.events.size(), 1u);
        // The key went in as FL_KEYBOARD, was not taken and came back as a shortcut. The event is
        // what distinguishes Escape from a real close request, which arrives as FL_CLOSE.
        EXPECT_EQ(spy.events[0], FL_SHORTCUT);
        EXPECT_TRUE(windows->controlsWindow->shown());
        EXPECT_TRUE(windows->modelWindow->shown());
    }
}

TEST_F(AppGuiTest, CloseRequestOnEitherWindowHidesBoth) {
    for (bool model : {true, false}) {
        SCOPED_TRACE(model ? "model window" : "controls window");
        // Inside the loop, because the previous round hid both windows.
        showWindows();
        Fl_Window* window = model ? windows->modelWindow : windows->controlsWindow;
        Fl::handle(FL_CLOSE, window);
        pumpFor(0.05);
        EXPECT_FALSE(windows->controlsWindow->shown());
        EXPECT_FALSE(windows->modelWindow->shown());
        EXPECT_EQ(Fl::first_window(), nullptr) << "the event loop would end";
    }
}

TEST_F(AppGuiTest, ExitHidesBoth) {
    showWindows();
    windows->menuBar->picked(&ModelerWindows::menuTable[5]);
    // Checked without pumping first: the menu callback hides the windows before it returns.
    EXPECT_FALSE(windows->controlsWindow->shown());
    EXPECT_FALSE(windows->modelWindow->shown());
    EXPECT_EQ(Fl::first_window(), nullptr);
}

} // namespace
