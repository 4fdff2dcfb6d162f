// The application shell without a display: the control table, ControlSpec's
// bounded name, the sliders' value text, Run before Init, and the menu table's
// radio groups and toggle, and the modeler's manual text.
#include "app/control_slider.h"
#include "controls/control_spec.h"
#include "controls/control_table.h"
#include "app/modeler_application.h"
#include "app/modeler_usage.h"
#include "app/modeler_windows.h"
#include "app/slider_value_text.h"
#include "draw/draw_settings.h"

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <new>
#include <string>

namespace {

// The expected values are written out by hand, so a slip in fillControlTable shows as a difference
// instead of being repeated here.
struct ExpectedControl {
    const char* name;
    float minimum, maximum, step, value;
};

// Index = slot; model code and position files address controls by these slots.
const ExpectedControl kExpectedControls[LampControlCount] = {
    {"X Position", -5, 5, 0.1f, 0},
    {"Y Position", 0, 5, 0.1f, 0},
    {"Z Position", -5, 5, 0.1f, 0},
    {"Height", 1, 5, 0.1f, 1},
    {"Base pitch", 0, 45, 1, 0},
    {"Base rotation", 0, 359, 1, 0},
    {"Elbow Pitch", 0, 135, 1, 0},
    {"Lamp rotation", -135, 135, 1, 0},
    {"Lamp pitch", 0, 180, 1, 45},
    {"Reel", 0, -90, 1, 0},
    {"Lean", 0, 90, 1, 0},
    {"Animation", 0, 100, 1, 0},
    {"Mood [normal,happy,angry,depressed]", 0, 3, 1, 0},
    {"Action [nothing,poke,yell,confuse]", 0, 3, 1, 0},
    {"Light Red value", 0, 5, 0.1f, 5},
    {"Light Green value", 0, 5, 0.1f, 5},
    {"Light Blue value", 0, 5, 0.1f, 5},
};

TEST(ControlTable, HoldsTheSeventeenControlsInSlotOrder) {
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    for (int i = 0; i < LampControlCount; ++i) {
        SCOPED_TRACE(i);
        const ExpectedControl& expected = kExpectedControls[i];
        EXPECT_STREQ(table[i].name, expected.name);
        // Exact comparison is right for these floats: the values are stored unchanged, and a step
        // written as 0.1f has the same bits on both sides.
        EXPECT_EQ(table[i].minimum, expected.minimum);
        EXPECT_EQ(table[i].maximum, expected.maximum);
        EXPECT_EQ(table[i].step, expected.step);
        EXPECT_EQ(table[i].value, expected.value);
    }
    // The indices other code relies on by name.
    EXPECT_STREQ(table[Reel].name, "Reel");
    EXPECT_STREQ(table[Mood].name, "Mood [normal,happy,angry,depressed]");
    EXPECT_STREQ(table[LightBlue].name, "Light Blue value");
}

TEST(ControlTable, FractionalStepsAreSinglePrecision) {
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    // Widened to double, the step is the float nearest 0.1, which is not the double 0.1.
    EXPECT_EQ(static_cast<double>(table[XPosition].step), static_cast<double>(0.1f));
    EXPECT_NE(static_cast<double>(table[XPosition].step), 0.1);
}

// A slider of the control as Init makes it, set to the value.
std::string shownText(const ControlSpec& control, double value) {
    ControlSlider slider(0, 0, 225, 20);
    slider.minimum(control.minimum);
    slider.maximum(control.maximum);
    // Widened from float as the application does it, so the slider gets the same slightly larger
    // step, not the double 0.1.
    slider.step(static_cast<double>(control.step));
    // Setting a value from code neither clamps nor rounds it, so Reel at 20, outside its range of
    // 0 to -90, reaches the formatter as it is.
    slider.value(value);
    char buffer[128];
    int length = slider.format(buffer);
    // format() returns the length of the text, which must agree with the terminator it wrote.
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST(ControlSlider, ValueBoxShowsTheDecimalsOfEachControlsStep) {
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    // Initial values, ends of ranges, values a drag leaves (multiples of the widened
    // step) and values a position file sets exactly.
    struct Shown {
        int control;
        double value;
        const char* text;
    };
    // Some rows round: 23 steps of 0.100000001 give 2.300000023 and show as "2.3", and a Mood of
    // 2.6 shows as "3" because its step has no decimals. -0.04 rounds to zero and must lose its
    // minus sign too.
    const Shown cases[] = {
        {XPosition, 0, "0.0"},        {XPosition, -5, "-5.0"},     {XPosition, 23 * 0.100000001, "2.3"},
        {XPosition, 0.123456789, "0.1"}, {XPosition, -0.04, "0.0"}, {YPosition, 0, "0.0"},
        {YPosition, 5, "5.0"},        {ZPosition, -4.9, "-4.9"},   {Height, 1, "1.0"},
        {Height, 49 * 0.100000001, "4.9"}, {BasePitch, 0, "0"},    {BasePitch, 45, "45"},
        {BaseRotation, 359, "359"},   {ElbowPitch, 81, "81"},      {LampRotationControl, -135, "-135"},
        {LampPitchControl, 45, "45"}, {Reel, -90, "-90"},          {Reel, 20, "20"},
        {Lean, 90, "90"},             {Animation, 100, "100"},     {Mood, 3, "3"},
        {Mood, 2.6, "3"},             {Action, 1, "1"},            {LightRed, 5, "5.0"},
        {LightGreen, 2.5, "2.5"},     {LightBlue, 0.1f, "0.1"},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(std::string(table[c.control].name) + " at " + std::to_string(c.value));
        EXPECT_EQ(shownText(table[c.control], c.value), c.text);
    }
}

TEST(SliderValueText, DecimalsComeFromTheStepAtFloatPrecision) {
    struct StepCase {
        float step;
        int decimals;
    };
    // A negative step counts by its size, so -0.1 needs one decimal. Whole steps such as 10 need
    // none, and the count stops at nine, which is why 1e-12 gives the same result as 1e-9. The
    // float 0.1 must give 1, although its exact value has many more digits.
    const StepCase steps[] = {{0.1f, 1}, {1, 0},       {10, 0},     {0.25f, 2}, {0.01f, 2},
                              {0.005f, 3}, {-0.1f, 1}, {1.5f, 1},   {1e-9f, 9}, {1e-12f, 9}};
    for (const StepCase& c : steps)
        EXPECT_EQ(stepDecimals(c.step), c.decimals) << "step " << c.step;
    // The step decides just the number of decimals: two for 0.25. The value is not moved to the
    // nearest multiple of the step, which would have shown 0.00 or 0.25.
    EXPECT_EQ(sliderValueText(0.123456789, 0.25f), "0.12");
    EXPECT_EQ(sliderValueText(0.123456789, 0), "0.123457") << "a slider without steps";
}

// Builds a ControlSpec over storage full of garbage, so untouched bytes show.
class DirtyStorage {
public:
    // The filler is not zero, so a name byte that the constructor fails to write cannot pass for a
    // cleared one.
    DirtyStorage() { std::memset(bytes, 0xAB, sizeof bytes); }
    void* place() { return bytes; }

private:
    // Placement new needs memory aligned for the type, which a plain byte array does not promise.
    // The array is not heap memory, so the tests call the destructor themselves and never delete
    // the record.
    alignas(ControlSpec) unsigned char bytes[sizeof(ControlSpec)];
};

void expectZeroFrom(const ControlSpec& record, size_t first) {
    // Being an ASSERT, it stops at the first wrong byte and reports that one instead of the whole
    // rest of the field.
    for (size_t i = first; i < sizeof record.name; ++i)
        ASSERT_EQ(record.name[i], '\0') << "byte " << i;
}

TEST(ControlSpec, DefaultsAreTheUnitRangeWithATenthStep) {
    ControlSpec record;
    EXPECT_EQ(record.minimum, 0.0f);
    EXPECT_EQ(record.maximum, 1.0f);
    EXPECT_EQ(record.step, 0.1f);
    EXPECT_EQ(record.value, 0.0f);
}

TEST(ControlSpec, ShortNameIsCopiedAndTheFieldZeroFilled) {
    DirtyStorage storage;
    ControlSpec* record = new (storage.place()) ControlSpec("Reel", 0, -90, 1, 0);
    EXPECT_STREQ(record->name, "Reel");
    // "Reel" fills bytes 0 to 3, so everything from byte 4 on must be zero, not just the
    // terminator.
    expectZeroFrom(*record, 4);
    EXPECT_EQ(record->minimum, 0.0f);
    EXPECT_EQ(record->maximum, -90.0f);
    EXPECT_EQ(record->step, 1.0f);
    record->~ControlSpec();
}

TEST(ControlSpec, LongNameIsCutTo127BytesAndTerminated) {
    const std::string longName(200, 'n');
    DirtyStorage storage;
    ControlSpec* record = new (storage.place()) ControlSpec(longName.c_str(), 1, 2, 0.5f, 1.5f);
    // Reading the name as a string stops at its terminator, so equality shows both where the cut
    // is and that the text ends there.
    EXPECT_EQ(std::string(record->name), longName.substr(0, 127));
    EXPECT_EQ(record->name[127], '\0');
    EXPECT_EQ(record->value, 1.5f);

    // Assignment applies the same bound and clears what the target held.
    DirtyStorage otherStorage;
    // Starts in dirty storage of its own, so the zeros checked after the assignment cannot come
    // from fresh memory.
    ControlSpec* target = new (otherStorage.place()) ControlSpec();
    *target = *record;
    EXPECT_EQ(std::string(target->name), longName.substr(0, 127));
    expectZeroFrom(*target, 127);
    EXPECT_EQ(target->minimum, 1.0f);
    EXPECT_EQ(target->maximum, 2.0f);
    EXPECT_EQ(target->step, 0.5f);
    EXPECT_EQ(target->value, 1.5f);
    target->~ControlSpec();
    record->~ControlSpec();
}

TEST(ControlSpec, AssignmentToItselfKeepsEverything) {
    ControlSpec record("Lamp pitch", 0, 180, 1, 45);
    ControlSpec& same = record;
    // An assignment that cleared the target before copying would wipe its own source here and
    // leave an empty name.
    record = same;
    EXPECT_STREQ(record.name, "Lamp pitch");
    expectZeroFrom(record, std::strlen("Lamp pitch"));
    EXPECT_EQ(record.maximum, 180.0f);
    EXPECT_EQ(record.value, 45.0f);
}

TEST(ModelerApplication, RunBeforeInitReportsAndReturnsMinusOne) {
    ModelerApplication::Destroy();
    ModelerApplication* app = ModelerApplication::Instance();
    // -1 tells an application whose Init has not run from one initialised with no controls, which
    // reports 0.
    EXPECT_EQ(app->GetControlCount(), -1);
    testing::internal::CaptureStderr();
    int result = app->Run();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errors, "ERROR: ModelerApplication must be initialized before Run()!\n");
    // The windows are made by Init, not by the constructor, and a refused Run must not create them
    // either.
    EXPECT_EQ(app->windows, nullptr);
    ModelerApplication::Destroy();
}

// Stands for a factory that fails: it has the signature Init expects and returns no view.
ModelerView* makeNoView(int, int, int, int, const char*) { return nullptr; }

TEST(ModelerApplication, InitWithoutAViewReportsItAndRunRefusesToStart) {
    ModelerApplication::Destroy();
    ModelerApplication* app = ModelerApplication::Instance();
    // One capture spans both calls, so the check below also fixes the order of the messages:
    // Init's own report first, then Run's refusal.
    testing::internal::CaptureStderr();
    app->Init(makeNoView, nullptr, 0);
    const int result = app->Run();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errors, "ERROR: the model's view could not be created\n"
                      "ERROR: ModelerApplication must be initialized before Run()!\n");
    // The windows exist even though the view does not. This has to be an ASSERT, because the next
    // lines go through the pointer.
    ASSERT_NE(app->windows, nullptr);
    EXPECT_EQ(app->windows->view, nullptr);
    EXPECT_FALSE(app->windows->modelWindow->shown());
    ModelerApplication::Destroy();
}

// The menu bar uses the static table in place; picking an item flips its marks
// there and runs its callback. None of this needs a display.
class MenuTable : public testing::Test {
protected:
    void SetUp() override {
        ModelerApplication::Destroy();
        // Built directly and not through Init, so this fixture owns the windows and deletes them
        // itself in TearDown.
        windows = new ModelerWindows();
    }
    void TearDown() override {
        // The marks live in the static table: put back the start-up state.
        pick(8);
        pick(12);
        ModelerWindows::enableItem->clear();
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        DrawSettings::instance().setQuality(RenderQuality::Medium);
        delete windows;
        // The Enable callback sets its flag on the application singleton, so an instance may exist
        // by now even though SetUp removed the last one.
        ModelerApplication::Destroy();
    }
    void pick(int entry) { windows->menuBar->picked(&ModelerWindows::menuTable[entry]); }
    bool marked(int entry) const { return ModelerWindows::menuTable[entry].value() != 0; }

    ModelerWindows* windows = nullptr;
};

TEST_F(MenuTable, IsUsedInPlaceWithNormalAndMediumMarked) {
    EXPECT_EQ(windows->menuBar->menu(), ModelerWindows::menuTable);
    EXPECT_EQ(ModelerWindows::enableItem, &ModelerWindows::menuTable[17]);
    EXPECT_STREQ(ModelerWindows::enableItem->label(), "Enable");
    std::string error;
    EXPECT_TRUE(ModelerWindows::checkMenuTable(error)) << error;
    for (int entry = 8; entry <= 14; ++entry)
        EXPECT_EQ(marked(entry), entry == 8 || entry == 12) << ModelerWindows::menuTable[entry].label();
    EXPECT_FALSE(marked(17));
}

TEST_F(MenuTable, ViewItemsSetTheDrawingStateOneRadioGroupEach) {
    struct Case {
        int entry;
        DrawMode mode;
        RenderQuality quality;
    };
    // Each pick changes one value; the other stays from the pick before.
    const Case cases[] = {
        {10, DrawMode::Wireframe, RenderQuality::Medium}, {11, DrawMode::Wireframe, RenderQuality::High},
        {9, DrawMode::FlatShaded, RenderQuality::High},   {13, DrawMode::FlatShaded, RenderQuality::Low},
        {14, DrawMode::FlatShaded, RenderQuality::Poor},  {8, DrawMode::Normal, RenderQuality::Poor},
        {12, DrawMode::Normal, RenderQuality::Medium},
    };
    const DrawSettings& settings = DrawSettings::instance();
    // The entry expected to be marked in each group, beginning with the start-up marks. Entries up
    // to 10 are modes and the later ones qualities, so a pick replaces one of the two: after 10
    // and then 11, the marks are on 10 and 11.
    int modeEntry = 8, qualityEntry = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(ModelerWindows::menuTable[c.entry].label());
        pick(c.entry);
        (c.entry <= 10 ? modeEntry : qualityEntry) = c.entry;
        EXPECT_EQ(settings.drawMode, c.mode);
        EXPECT_EQ(settings.quality, c.quality);
        // Exactly one mark in each group: the divider after Wireframe splits them.
        for (int entry = 8; entry <= 14; ++entry)
            EXPECT_EQ(marked(entry), entry == modeEntry || entry == qualityEntry) << entry;
    }
}

TEST_F(MenuTable, EnableFollowsItsCheckMark) {
    ModelerApplication* app = ModelerApplication::Instance();
    EXPECT_FALSE(app->animating);
    // The mark flips before the callback runs, and the flag has to end up equal to it. The second
    // pick covers the way back to off.
    pick(17);
    EXPECT_TRUE(marked(17));
    EXPECT_TRUE(app->animating);
    pick(17);
    EXPECT_FALSE(marked(17));
    EXPECT_FALSE(app->animating);
}

TEST(ModelerManual, FitsTheTerminalAndSaysTheArgumentsAreIgnored) {
    const std::string text = modelerUsageText();
    // Searching backwards from position 0 can match just at the very start, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind("Usage: modeler\n", 0), 0u);
    EXPECT_NE(text.find("ignores its command-line arguments"), std::string::npos);
    std::istringstream lines(text);
    // Splits the text at its line breaks, so the limit of 80 columns applies to each line and a
    // failure prints the one that is too long.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

} // namespace
