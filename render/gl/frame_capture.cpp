// The captured frame: the renderer's own draw between the capture's two calls.
#include "render/gl/frame_capture.h"

#include "draw/scene_recorder.h"

SceneCapture captureFrame(FrameRenderer& renderer, const LampControlValues& controls,
                          const LampStep& step) {
    SceneRecorder recorder;
    recorder.begin();
    renderer.draw(controls, step);
    return recorder.end();
}
