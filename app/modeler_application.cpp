// Application core: initialisation, the event loop and the animation timer.
#include "app/modeler_application.h"

#include "app/control_slider.h"
#include "app/modeler_windows.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <cstdio>

namespace {
// Turns a table of control records into paired labels and sliders, swaps the model's own view into
// the model window, and keeps that view repainted. Control values live in the slider widgets
// themselves, so the value methods simply read and write them. Init must come before those methods
// and before Run, because it allocates the arrays they index. The static callbacks find the same
// object through Instance().
ModelerApplication* theApplication = nullptr;
}

ModelerApplication* ModelerApplication::Instance() {
    if (!theApplication)
        theApplication = new ModelerApplication();
    return theApplication;
}

void ModelerApplication::Destroy() {
    // The destructor runs while theApplication is still set, so a callback reached during it gets
    // this object and not a new one.
    delete theApplication;
    theApplication = nullptr;
}

ModelerApplication::~ModelerApplication() {
    // A tick left pending would call Instance() after the deletion and create a fresh,
    // uninitialised application. Removing a timeout that was never added does nothing.
    Fl::remove_timeout(OnAnimationTick);
    // Deleting the windows deletes their widgets, the labels and sliders included.
    delete windows;
    delete[] labelBoxes;
    delete[] sliders;
}

void ModelerApplication::Init(ViewFactory factory, ControlSpec* controls, int count) {
    animating = false;
    controlCount = count;
    windows = new ModelerWindows();
    labelBoxes = new Fl_Box*[count > 0 ? count : 0];
    sliders = new Fl_Value_Slider*[count > 0 ? count : 0];

    const int width = windows->sliderPack->w();
    // New widgets join the current group, so begin() is what gives the labels and sliders their
    // parent, and with it their owner.
    windows->sliderPack->begin();
    for (int i = 0; i < count; ++i) {
        windows->controlsBrowser->add(controls[i].name);

        Fl_Box* label = new Fl_Box(0, 0, width, 20, controls[i].name);
        label->labelsize(10);
        label->hide();
        label->box(FL_FLAT_BOX);
        labelBoxes[i] = label;

        Fl_Value_Slider* slider = new ControlSlider(0, 0, width, 20);
        slider->type(FL_HOR_SLIDER);
        slider->minimum(controls[i].minimum);
        slider->maximum(controls[i].maximum);
        slider->step(static_cast<double>(controls[i].step));
        slider->value(controls[i].value);
        slider->hide();
        slider->callback(OnValueChanged);
        sliders[i] = slider;
    }
    windows->sliderPack->end();

    // Replace the placeholder by the model's own view, sized to the whole window.
    Fl_Window* modelWindow = windows->modelWindow;
    modelWindow->remove(windows->view);
    delete windows->view;
    modelWindow->begin();
    // The view becomes a child of the model window because its constructor runs between begin()
    // and end().
    windows->view = factory(0, 0, modelWindow->w(), modelWindow->h(), nullptr);
    modelWindow->resizable(windows->view);
    modelWindow->end();
    if (!windows->view) {
        // Without its view the program cannot run: Run then refuses to start.
        std::fputs("ERROR: the model's view could not be created\n", stderr);
        controlCount = -1;
    }
}

int ModelerApplication::Run() {
    if (controlCount == -1) {
        std::fputs("ERROR: ModelerApplication must be initialized before Run()!\n", stderr);
        return -1;
    }
    // FLTK wants the visual chosen before the first window is shown.
    Fl::visual(FL_DOUBLE);
    windows->Show();
    Fl::add_timeout(0.0, OnAnimationTick);
    return Fl::run();
}

double ModelerApplication::GetControlValue(int index) { return sliders[index]->value(); }

void ModelerApplication::SetControlValue(int index, double value) { sliders[index]->value(value); }

int ModelerApplication::GetControlCount() { return controlCount; }

void ModelerApplication::ShowControl(int index) {
    labelBoxes[index]->show();
    sliders[index]->show();
    windows->controlsWindow->redraw();
}

void ModelerApplication::HideControl(int index) {
    labelBoxes[index]->hide();
    sliders[index]->hide();
    windows->controlsWindow->redraw();
}

void ModelerApplication::OnValueChanged(Fl_Widget*, void*) {
    Instance()->windows->view->redraw();
}

void ModelerApplication::OnAnimationTick(void*) {
    ModelerApplication* app = Instance();
    // The timer ticks whether or not animation is on; the flag only decides about the redraw, so
    // enabling it takes effect at the next tick.
    if (app->animating && app->windows && app->windows->view)
        app->windows->view->redraw();
    // Re-armed from now, not from when it was due: a slow frame stretches the period.
    Fl::add_timeout(kAnimationPeriod, OnAnimationTick);
}
