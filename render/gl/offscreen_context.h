// An OpenGL context without any display: EGL on Mesa's surfaceless platform,
// drawing into a pbuffer of the picture's size. The same software rasterizer as
// the view under X, with the same kind of framebuffer, so frames match the view's.
#pragma once

#include <EGL/egl.h>

#include <string>

class OffscreenContext {
public:
    OffscreenContext() = default;
    // Releases the context and the pbuffer.
    ~OffscreenContext();

    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates a compatibility-profile context for a width x height picture drawn
    // samples x samples times larger, and makes it current: its pbuffer takes that
    // larger size, cut to the largest the renderer allows (samples 1: the picture's
    // own). False, with the reason in error, when no such context or pbuffer can be
    // had (no EGL, a size beyond the renderer's limits, no memory).
    bool openForSamples(int width, int height, int samples, std::string& error);

private:
    bool fail(const std::string& reason, std::string& error);

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};
