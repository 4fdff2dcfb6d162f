// The lamp scene's view: the common frame setup, then the room, the pose step
// and the lamp with its spot light.
#pragma once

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

// The pose step of one draw: reads the controls and advances the action clock.
LampPose computeLampPose();
