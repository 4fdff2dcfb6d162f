// EGL start-up: surfaceless display, a framebuffer configuration like the
// view's, the pbuffer and the context.
#include "render/gl/offscreen_context.h"

#include "common/size_text.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// 8-bit red, green and blue without multisampling, as the view's visual has, and of
// those the deepest depth buffer, as GLX gives the view the largest one it offers
// (32 bits on llvmpipe).
EGLConfig chooseConfig(EGLDisplay display) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                             EGL_GREEN_SIZE,   8,               EGL_BLUE_SIZE,
                             8,                EGL_DEPTH_SIZE,  24,
                             EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    EGLConfig best = nullptr;
    EGLint bestDepth = 0, bestExtra = 0;
    for (EGLint i = 0; i < count; ++i) {
        EGLConfig config = configs[static_cast<size_t>(i)];
        if (attribute(display, config, EGL_RED_SIZE) != 8 ||
            attribute(display, config, EGL_GREEN_SIZE) != 8 ||
            attribute(display, config, EGL_BLUE_SIZE) != 8 ||
            attribute(display, config, EGL_SAMPLES) != 0)
            continue;
        const EGLint depth = attribute(display, config, EGL_DEPTH_SIZE);
        const EGLint extra = attribute(display, config, EGL_ALPHA_SIZE) +
                             attribute(display, config, EGL_STENCIL_SIZE);
        if (!best || depth > bestDepth || (depth == bestDepth && extra < bestExtra)) {
            best = config;
            bestDepth = depth;
            bestExtra = extra;
        }
    }
    return best;
}

struct EglErrorName {
    EGLint code;
    const char* name;
};

const EglErrorName kEglErrorNames[] = {
    {EGL_SUCCESS, "EGL_SUCCESS"},
    {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"},
    {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
    {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},
    {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
    {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},
    {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
    {EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE"},
    {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},
    {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
    {EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP"},
    {EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW"},
    {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},
    {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
    {EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST"},
};

const char* eglErrorName(EGLint code) {
    for (const EglErrorName& entry : kEglErrorNames)
        if (entry.code == code)
            return entry.name;
    return "an unknown code";
}

// The latest EGL error with its code and EGL's name for it; read it right after the failed call.
std::string eglErrorText() {
    const EGLint code = eglGetError();
    char text[64];
    std::snprintf(text, sizeof text, "EGL error 0x%04x, %s", static_cast<unsigned>(code),
                  eglErrorName(code));
    return text;
}

} // namespace

OffscreenContext::~OffscreenContext() {
    if (display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    // No eglTerminate: it unloads Mesa's driver, which then leaves a few of its
    // allocations unreachable; the display is the process's until it ends.
    eglReleaseThread();
}

bool OffscreenContext::fail(const std::string& reason, std::string& error) {
    error = reason;
    return false;
}

bool OffscreenContext::openForSamples(int width, int height, int samples, std::string& error) {
    // The surfaceless platform needs no X server, no Wayland and no GPU.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") || !getPlatformDisplay)
        return fail("EGL offers no surfaceless platform (Mesa's EGL is needed)", error);
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        display = EGL_NO_DISPLAY;
        return fail("the EGL display could not be started (" + eglErrorText() + ")", error);
    }
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("EGL offers no desktop OpenGL (" + eglErrorText() + ")", error);

    EGLConfig config = chooseConfig(display);
    if (!config)
        return fail("EGL offers no 24-bit RGB pbuffer with a depth buffer", error);
    const EGLint maxWidth = attribute(display, config, EGL_MAX_PBUFFER_WIDTH);
    const EGLint maxHeight = attribute(display, config, EGL_MAX_PBUFFER_HEIGHT);
    if (width > maxWidth || height > maxHeight)
        return fail("a " + sizeText(width, height) + " picture is larger than the renderer allows (" +
                        sizeText(maxWidth, maxHeight) + " at most)",
                    error);

    const EGLint surfaceWidth =
        static_cast<EGLint>(std::min<long long>(static_cast<long long>(width) * samples, maxWidth));
    const EGLint surfaceHeight = static_cast<EGLint>(
        std::min<long long>(static_cast<long long>(height) * samples, maxHeight));
    const EGLint surfaceSize[] = {EGL_WIDTH, surfaceWidth, EGL_HEIGHT, surfaceHeight, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceSize);
    if (surface == EGL_NO_SURFACE)
        return fail("no " + sizeText(surfaceWidth, surfaceHeight) + " pbuffer could be created (" +
                        eglErrorText() + ")",
                    error);
    // No version asked for: Mesa then gives its compatibility profile, with fixed function.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return fail("no OpenGL context could be created (" + eglErrorText() + ")", error);
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("the OpenGL context could not be made current (" + eglErrorText() + ")", error);

    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    if (width > maxViewport[0] || height > maxViewport[1])
        return fail("a " + sizeText(width, height) + " picture is larger than OpenGL's viewport (" +
                        sizeText(maxViewport[0], maxViewport[1]) + " at most)",
                    error);
    return true;
}
