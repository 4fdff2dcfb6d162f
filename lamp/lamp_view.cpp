// The lamp scene's frame.
#include "lamp/lamp_view.h"

#include "app/control_table.h"
#include "app/modeler_application.h"
#include "lamp/lamp_geometry.h"
#include "lamp/room.h"

#include <new>

LampView::LampView(int x, int y, int w, int h, const char* label) : ModelerView(x, y, w, h, label) {}

LampView::~LampView() = default;

void LampView::draw() {
    ModelerView::draw();
    drawRoom();
    LampPose pose = computeLampPose();
    drawLamp(pose);
}

ModelerView* createLampView(int x, int y, int w, int h, const char* label) {
    // Yields null when the allocation fails.
    return new (std::nothrow) LampView(x, y, w, h, label);
}

LampPose computeLampPose() {
    ModelerApplication* app = ModelerApplication::Instance();
    double controls[LampControlCount];
    for (int i = 0; i < LampControlCount; ++i)
        controls[i] = i < app->GetControlCount() ? app->GetControlValue(i) : 0.0;
    return poseFromControls(controls, lampAnimationState());
}
