// A frame's picture with samples x samples samples per pixel: the picture drawn
// that much larger, tile by tile on the current drawing surface, each tile
// averaged down into its part of the picture as soon as it is read back.
#pragma once

#include "render/gl/frame_renderer.h"

#include <vector>

// The picture of renderer's frame with these controls, in the layout
// readFramePixels gives, drawn with samples x samples samples per pixel in
// tiles that fit the current surface and OpenGL's viewport, each with the lamp
// in the pose of step. Each tile starts from the OpenGL state the frame's one
// draw would start from; the last tile leaves it as that draw would. Empty when
// a sample block does not fit the surface.
std::vector<unsigned char> drawAntialiasedPicture(FrameRenderer& renderer,
                                                  const LampControlValues& controls,
                                                  const LampStep& step, int samples);
