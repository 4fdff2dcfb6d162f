// The offscreen frame: the lamp view's frame set-up and scene, posed as given.
#include "render/gl/frame_renderer.h"

#include "lamp/lamp_scene.h"
#include "view/frame_setup.h"

// Each draw runs the frame setup and then the lamp scene; only the first passes contextIsNew as
// true, so one renderer serves one context.
FrameRenderer::FrameRenderer(const OrbitCamera& startCamera, int width, int height)
    : camera(startCamera), frameWidth(width), frameHeight(height) {}

void FrameRenderer::draw(const LampControlValues& controls, const LampStep& step) {
    setUpFrame(camera, frameWidth, frameHeight, contextIsNew);
    contextIsNew = false;
    drawLampSceneInPose(controls.data(), step);
}

void FrameRenderer::drawTile(const LampControlValues& controls, const LampStep& step,
                             const FrameTile& tile, bool lastTile) {
    setUpFrame(camera, frameWidth, frameHeight, contextIsNew);
    aimAtTile(tile);
    if (lastTile)
        contextIsNew = false;
    drawLampSceneInPose(controls.data(), step);
}
