// The lamp scene's frame: room first, then the pose of this draw and the lamp.
#include "lamp/lamp_scene.h"

#include "lamp/lamp_geometry.h"
#include "lamp/lamp_pose.h"
#include "lamp/room.h"

void drawLampScene(const double* controls) {
    LampAnimationState& clock = lampAnimationState();
    const LampStep step = stepLampPose(controls, clock);
    clock = step.next;
    drawLampSceneInPose(controls, step);
}

void drawLampSceneInPose(const double* controls, const LampStep& step) {
    drawRoom();
    drawLamp(step.pose, controls, step.next);
}
