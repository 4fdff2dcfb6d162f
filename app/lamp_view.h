// The lamp scene's view: the common frame setup, then the room, the pose step
// and the lamp with its spot light, with the control values of the sliders.
#pragma once

#include "lamp/lamp_controls.h"
#include "lamp/lamp_pose.h"
#include "view/modeler_view.h"

class LampView : public ModelerView {
public:
    LampView(int x, int y, int w, int h, const char* label);
    ~LampView() override;

    void draw() override;
};

// The lamp scene's view factory, handed to the application at start-up.
ModelerView* createLampView(int x, int y, int w, int h, const char* label);

// The current value of every lamp control, read from the application's sliders;
// a control the application does not have reads as 0.
LampControlValues readLampControls();

// The pose step of one draw: reads the controls and advances the action clock.
// A test seam: the view's own draw poses the lamp through drawLampScene.
LampPose computeLampPose();
