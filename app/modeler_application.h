// The single application object: it owns the windows, turns the control table
// into labels and sliders, installs the model's view, and runs the event loop
// with the animation timer. Model code reads and sets controls through it.
#pragma once

#include "controls/control_spec.h"
#include "common/animation_rate.h"

class Fl_Box;
class Fl_Value_Slider;
class Fl_Widget;
class ModelerView;
class ModelerWindows;

// Makes a model's view: (x, y, width, height, label).
using ViewFactory = ModelerView* (*)(int x, int y, int w, int h, const char* label);

class ModelerApplication {
public:
    // The single object, created on the first call.
    static ModelerApplication* Instance();
    // Destroys the single object; the next Instance() call makes a new, uninitialised one.
    static void Destroy();

    // Builds the windows, one label and slider per record, and the factory's view.
    // The records must outlive the application: the labels refer to their names.
    // Only warns: a factory that makes no view is named on standard error, and
    // leaves the application uninitialised (Run then refuses to start).
    void Init(ViewFactory factory, ControlSpec* controls, int count);
    // Shows the windows and runs the event loop; -1 if Init has not run.
    int Run();

    double GetControlValue(int index);
    // Sets the slider to exactly this value: no clamping, no rounding, no callback, no redraw.
    void SetControlValue(int index, double value);
    int GetControlCount();
    void ShowControl(int index);
    void HideControl(int index);

    static void OnValueChanged(Fl_Widget* widget, void* data);
    static void OnAnimationTick(void* data);

    ModelerWindows* windows = nullptr;    // owned
    int controlCount = -1;                // -1 until Init has run
    Fl_Box** labelBoxes = nullptr;        // owned array; the widgets belong to the slider pack
    Fl_Value_Slider** sliders = nullptr;  // owned array; the widgets belong to the slider pack
    bool animating = false;               // follows Animate > Enable

    static constexpr double kAnimationPeriod = 1 / kAnimationFramesPerSecond;  // seconds between timer ticks

private:
    ModelerApplication() = default;
    ~ModelerApplication();
    ModelerApplication(const ModelerApplication&) = delete;
    ModelerApplication& operator=(const ModelerApplication&) = delete;
};
