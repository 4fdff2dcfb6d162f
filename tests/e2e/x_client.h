// A direct Xlib connection for the end-to-end tests: finding a program's
// top-level windows by name, moving them, taking their pictures, and asking
// them to close as a window manager's close box does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct _XDisplay;

using XWindowId = unsigned long;

// The pixels of a window: rows top to bottom, RGB bytes.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool empty() const { return rgb.empty(); }
    bool operator==(const ScreenImage& other) const {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
    bool operator!=(const ScreenImage& other) const { return !(*this == other); }
    // Pixels that differ from the other picture of the same size (all of them if the sizes differ).
    size_t differingPixels(const ScreenImage& other) const;
    size_t distinctColours() const;
};

struct WindowGeometry {
    int x = 0, y = 0;  // on the screen
    int width = 0, height = 0;
};

class XClient {
public:
    // Connects to $DISPLAY; X errors are ignored instead of ending the test.
    XClient();
    ~XClient();

    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return display != nullptr; }
    // Connects again if the first connection failed.
    bool connect();

    // Viewable top-level windows of the process whose name is exactly `name`
    // (an empty name also matches a window without one). Menus and tooltips,
    // which bypass the window manager, are left out.
    std::vector<XWindowId> findWindows(const std::string& name, int pid);
    // Polls every 50 ms; 0 when no such window appeared in time.
    XWindowId waitForWindow(const std::string& name, int pid, double seconds);
    // Polls until a popup of the process (a menu) is shown, or until none is; false on timeout.
    bool waitForPopup(int pid, bool shown, double seconds);
    // Polls until the window is no longer viewable; false if it still is.
    bool waitUntilGone(XWindowId window, double seconds);

    bool isViewable(XWindowId window);
    WindowGeometry geometry(XWindowId window);
    void move(XWindowId window, int x, int y);

    // What the window shows on the screen, its subwindows included.
    ScreenImage capture(XWindowId window);

    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW.
    void requestClose(XWindowId window);

private:
    // Viewable children of the root window that belong to the process: the
    // popups that bypass the window manager (menus, tooltips), or the others.
    std::vector<XWindowId> viewableTopLevels(int pid, bool popups);
    std::string windowName(XWindowId window);
    long windowPid(XWindowId window);

    _XDisplay* display = nullptr;
};
