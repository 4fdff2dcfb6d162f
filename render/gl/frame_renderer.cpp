// The offscreen frame: the same two calls as the lamp view's draw.
#include "render/gl/frame_renderer.h"

#include "lamp/lamp_pose.h"
#include "lamp/lamp_scene.h"
#include "view/frame_setup.h"

FrameRenderer::FrameRenderer(const OrbitCamera& startCamera, int width, int height)
    : camera(startCamera), frameWidth(width), frameHeight(height) {}

void FrameRenderer::draw(const LampControlValues& controls) {
    setUpFrame(camera, frameWidth, frameHeight, contextIsNew);
    contextIsNew = false;
    drawLampScene(controls.data());
}

void FrameRenderer::drawTile(const LampControlValues& controls, const FrameTile& tile,
                             bool lastTile) {
    setUpFrame(camera, frameWidth, frameHeight, contextIsNew);
    aimAtTile(tile);
    if (lastTile)
        contextIsNew = false;
    drawLampScene(controls.data());
}

void FrameRenderer::drawKeepingClock(const LampControlValues& controls) {
    const LampAnimationState saved = lampAnimationState();
    draw(controls);
    lampAnimationState() = saved;
}
