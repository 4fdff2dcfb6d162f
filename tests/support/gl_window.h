// Test support: a real, shown OpenGL window under the X display, for tests that
// draw frames and read pixels or matrices back.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <functional>

// Pumps the event loop until done() holds or the time runs out; true if it held.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

// Pumps the loop for a while, whatever happens.
inline void pumpFor(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
        Fl::wait(0.01);
}

// A plain GL window that draws nothing of its own; shown and made current on creation.
class TestGlWindow : public Fl_Gl_Window {
public:
    TestGlWindow(int w, int h) : Fl_Gl_Window(w, h, "gl test") {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
        end();
        show();
        pumpUntil([this] { return shown() && drawn; });
        make_current();
    }
    void draw() override { drawn = true; }
    bool drawn = false;
};

// Shows a window and waits until it is mapped and has been drawn once.
inline bool showAndWait(Fl_Window& window, const std::function<bool()>& drawnOnce) {
    window.show();
    return pumpUntil([&] { return window.shown() && drawnOnce(); });
}
