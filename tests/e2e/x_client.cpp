// Xlib queries and requests of the end-to-end tests.
#include "e2e/x_client.h"

#include "e2e/program_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <set>

namespace {

// A window may vanish between two requests; such errors must not end the test.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Deadlines use the steady clock, so a change of the system's time during a test neither shortens
// nor stretches a wait.
bool timeLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::steady_clock::now() < deadline;
}

// The cast is required: seconds held as a double do not convert implicitly to the clock's integer
// ticks.
std::chrono::steady_clock::time_point deadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Bits of one channel from a pixel, scaled to a byte.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no lowest set bit, so the loop below would never end, and the division would
    // be by zero.
    if (mask == 0)
        return 0;
    int shift = 0;
    // Shifts mask and pixel together until the mask's lowest set bit is bit 0: a mask of 0xF800
    // becomes 31.
    while (!(mask & 1)) {
        mask >>= 1;
        pixel >>= 1;
        ++shift;
    }
    unsigned long value = pixel & mask;
    // Full scale maps to exactly 255 and the rest rounds down: with a mask of 31, a value of 16
    // gives 4080 / 31 = 131.
    return static_cast<unsigned char>(value * 255 / mask);
}

} // namespace

// When the sizes differ, the count is of this picture's own pixels, so it can depend on which
// picture is asked.
size_t ScreenImage::differingPixels(const ScreenImage& other) const {
    if (width != other.width || height != other.height)
        return static_cast<size_t>(width) * height;
    size_t count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::memcmp(&rgb[i], &other.rgb[i], 3) != 0)
            ++count;
    return count;
}

size_t ScreenImage::distinctColours() const {
    std::set<unsigned long> colours;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert(static_cast<unsigned long>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return colours.size();
}

XClient::XClient() {
    // Xlib's default handler ends the process. This setting is process-wide, not tied to one
    // display, and is made before the first connection.
    XSetErrorHandler(ignoreError);
    connect();
}

bool XClient::connect() {
    if (!display)
        display = XOpenDisplay(nullptr);
    return display != nullptr;
}

XClient::~XClient() {
    if (display)
        XCloseDisplay(display);
}

std::string XClient::windowName(XWindowId window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

long XClient::windowPid(XWindowId window) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands format 32 data back as an array of longs, even where a long has 64 bits,
        // hence the unsigned long read.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

std::vector<XWindowId> XClient::viewableTopLevels(int pid, bool popups) {
    std::vector<XWindowId> found;
    if (!display)
        return found;
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes))
            continue;
        // Skips the window when its kind is not the one asked for: with popups false, a set
        // override_redirect makes true != false.
        if (attributes.map_state != IsViewable || (attributes.override_redirect != 0) != popups)
            continue;
        // The pid costs further requests to the server, so it is asked only of windows that passed
        // the checks above.
        if (windowPid(children[i]) == pid)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

std::vector<XWindowId> XClient::findWindows(const std::string& name, int pid) {
    std::vector<XWindowId> found;
    for (XWindowId window : viewableTopLevels(pid, false))
        if (windowName(window) == name)
            found.push_back(window);
    return found;
}

bool XClient::waitForPopup(int pid, bool shown, double seconds) {
    auto deadline = deadlineIn(seconds);
    // With shown true this loops while the list is empty, with shown false while it is not. The
    // state is looked at before the deadline, so even zero seconds gives one look.
    while (viewableTopLevels(pid, true).empty() == shown) {
        if (!timeLeft(deadline))
            return false;
        sleepSeconds(0.02);
    }
    return true;
}

XWindowId XClient::waitForWindow(const std::string& name, int pid, double seconds) {
    auto deadline = deadlineIn(seconds);
    do {
        std::vector<XWindowId> windows = findWindows(name, pid);
        // XQueryTree lists children from the bottom of the stack up, so of several matches this is
        // the lowest one.
        if (!windows.empty())
            return windows.front();
        sleepSeconds(0.05);
    } while (timeLeft(deadline));
    return 0;
}

bool XClient::isViewable(XWindowId window) {
    XWindowAttributes attributes;
    return display && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A destroyed window and an unmapped one both count as gone, since isViewable is false for either.
bool XClient::waitUntilGone(XWindowId window, double seconds) {
    auto deadline = deadlineIn(seconds);
    while (isViewable(window)) {
        if (!timeLeft(deadline))
            return false;
        sleepSeconds(0.05);
    }
    return true;
}

WindowGeometry XClient::geometry(XWindowId window) {
    WindowGeometry result;
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, window, &attributes))
        return result;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own origin to the root gives the place on the screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &result.x, &result.y, &child);
    result.width = attributes.width;
    result.height = attributes.height;
    return result;
}

void XClient::move(XWindowId window, int x, int y) {
    if (!display)
        return;
    XMoveWindow(display, window, x, y);
    // Flushes the request and waits until the server has processed it; a window manager may still
    // carry out the move later.
    XSync(display, False);
}

ScreenImage XClient::capture(XWindowId window) {
    ScreenImage picture;
    WindowGeometry size = geometry(window);
    // A failed geometry query leaves width and height at 0 and ends here with an empty picture.
    if (size.width <= 0 || size.height <= 0)
        return picture;
    // The server refuses a window that is not viewable or lies partly off the screen. The error
    // handler swallows that error, and the null result becomes an empty picture.
    XImage* image = XGetImage(display, window, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = size.width;
    picture.height = size.height;
    picture.rgb.resize(static_cast<size_t>(size.width) * size.height * 3);
    size_t at = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            picture.rgb[at++] = channel(pixel, image->red_mask);
            picture.rgb[at++] = channel(pixel, image->green_mask);
            picture.rgb[at++] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

void XClient::requestClose(XWindowId window) {
    if (!display)
        return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Waits for the server only, not for the program to close; waitUntilGone can follow for that.
    XSync(display, False);
}
