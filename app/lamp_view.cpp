// The lamp scene's view: its frame reads the controls from the application.
#include "app/lamp_view.h"

#include "app/modeler_application.h"
#include "lamp/lamp_scene.h"

#include <new>

LampView::LampView(int x, int y, int w, int h, const char* label) : ModelerView(x, y, w, h, label) {}

LampView::~LampView() = default;

void LampView::draw() {
    ModelerView::draw();
    drawLampScene(readLampControls().data());
}

ModelerView* createLampView(int x, int y, int w, int h, const char* label) {
    return new (std::nothrow) LampView(x, y, w, h, label);
}

LampControlValues readLampControls() {
    ModelerApplication* app = ModelerApplication::Instance();
    LampControlValues controls{};
    for (int i = 0; i < LampControlCount && i < app->GetControlCount(); ++i)
        controls[i] = app->GetControlValue(i);
    return controls;
}

LampPose computeLampPose() {
    LampAnimationState& clock = lampAnimationState();
    const LampStep step = stepLampPose(readLampControls().data(), clock);
    clock = step.next;
    return step.pose;
}
