// The lamp scene's frame: room first, then the pose of this draw and the lamp.
#include "lamp/lamp_scene.h"

#include "lamp/lamp_geometry.h"
#include "lamp/lamp_pose.h"
#include "lamp/room.h"

void drawLampScene(const double* controls) {
    drawRoom();
    LampAnimationState& animation = lampAnimationState();
    const LampPose pose = poseFromControls(controls, animation);
    drawLamp(pose, controls, animation);
}
