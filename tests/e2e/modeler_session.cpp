// Starting the modeler for a scenario and driving it as a user would.
#include "e2e/modeler_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace fs = std::filesystem;

// Runs one modeler process in a temporary directory of its own and plays mouse and keyboard
// gestures to its two windows through xdotool, while a separate X connection finds the windows and
// captures pictures. start() has to succeed first, because it sets the working directory, the
// process and the two window ids that the gestures and captures rely on. Start-up steps report
// failure by returning false with a reason left in problem. Gestures report nothing about xdotool
// itself, so their effect has to be read from windows or pictures.
const char* const kTextureNames[6] = {"wood.bmp", "monster.bmp", "old_man.bmp",
                                      "nemo.bmp", "front.bmp",   "steel.bmp"};

namespace {

const char* const kControlsTitle = "Vandrel Modeler (QX07)";
const char* const kModelTitle = "Model";

// Where the windows go, apart from each other and from the dialogs, which open
// at the top left.
const int kControlsX = 0, kControlsY = 0;
const int kModelX = 620, kModelY = 40;

// Layout of the controls window, in its own coordinates.
const int kMenuTitleY = 12;
const int kMenuTitleX[] = {20, 67, 130};  // File, View, Animate
const int kBrowserLineX = 40;
const int kBrowserFirstLineY = 33;  // centre of line 1
const int kBrowserLineHeight = 13;
const int kPaneTop = 25;
const int kRowHeight = 20;                // a label or a slider
const int kSliderTrackLeft = 145 + 35 + 2;  // after the value box and the frame
const int kSliderTravel = 186 - 9;          // track width less the knob
const int kKnobGrip = 4;                    // where on the knob the pointer holds it

std::string sourceDataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string(MODELER_DATA_DIR);
}

// A file that cannot be opened reads as an empty string, so errorOutput() can be called even when
// no output file exists.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

} // namespace

ModelerSession::ModelerSession() : ModelerSession(Options{}) {}

ModelerSession::ModelerSession(const Options& startOptions) : options(startOptions) {}

ModelerSession::~ModelerSession() {
    // The program is killed before its directory is removed, so that it does not go on working in
    // a folder being deleted.
    process.kill();
    // workDir stays empty until mkdtemp has succeeded, and then there is nothing to remove.
    // MODELER_E2E_KEEP keeps the directory whatever its value, even an empty one.
    if (!workDir.empty() && !std::getenv("MODELER_E2E_KEEP")) {
        std::error_code ignored;
        fs::remove_all(workDir, ignored);
    }
}

std::string ModelerSession::workPath(const std::string& name) const { return (fs::path(workDir) / name).string(); }

std::string ModelerSession::errorOutput() const { return readText(workPath("stderr.txt")); }

bool ModelerSession::waitForErrorText(const std::string& text, double seconds) const {
    for (int poll = 0; poll < int(seconds / 0.05); ++poll) {
        if (errorOutput().find(text) != std::string::npos)
            return true;
        sleepSeconds(0.05);
    }
    return errorOutput().find(text) != std::string::npos;
}

bool ModelerSession::prepareWorkDirectory() {
    std::string pattern = (fs::temp_directory_path() / "modeler_e2e.XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern must be a writable string and
    // holds the real path only after the call.
    if (!mkdtemp(pattern.data())) {
        problem = "cannot create a working directory";
        return false;
    }
    workDir = pattern;
    std::error_code error;
    fs::create_directory(workPath("home"), error);
    for (const char* name : kTextureNames) {
        // Checked before the copy, so a name in both lists is left out, not truncated.
        if (contains(options.missingTextures, name))
            continue;
        fs::path from = fs::path(sourceDataDir()) / name;
        if (!fs::copy_file(from, workPath(name), error)) {
            problem = "cannot copy the texture " + from.string() + ": " + error.message();
            return false;
        }
        if (contains(options.truncatedTextures, name))
            fs::resize_file(workPath(name), 100, error);  // the headers and a few pixels
    }
    return !error;
}

bool ModelerSession::launch() {
    const std::string executable = options.executable.empty() ? MODELER_EXECUTABLE : options.executable;
    // HOME and both output files lie inside the working directory, so they go away with it.
    if (!process.start({executable}, workDir, {"HOME=" + workPath("home")}, workPath("stdout.txt"),
                       workPath("stderr.txt"))) {
        problem = "cannot start the program";
        return false;
    }
    // The process id is matched along with the title, so another program's window of the same name
    // is not taken. If the controls window never comes, the second wait is skipped and failure
    // costs 5 seconds, not 10.
    controlsWindow = x.waitForWindow(kControlsTitle, process.pid(), 5.0);
    modelWindow = controlsWindow ? x.waitForWindow(kModelTitle, process.pid(), 5.0) : 0;
    if (!controlsWindow || !modelWindow) {
        problem = "the windows did not appear; stderr: " + errorOutput();
        process.kill();
        return false;
    }
    x.move(controlsWindow, kControlsX, kControlsY);
    x.move(modelWindow, kModelX, kModelY);
    // A move is only a request that takes effect later, so the positions are polled for about 2
    // seconds, until both match exactly. Overlapping windows could catch each other's clicks.
    for (int i = 0; i < 40; ++i) {
        WindowGeometry controls = x.geometry(controlsWindow), model = x.geometry(modelWindow);
        if (controls.x == kControlsX && controls.y == kControlsY && model.x == kModelX && model.y == kModelY)
            return waitForFirstFrame();
        sleepSeconds(0.05);
    }
    problem = "the windows could not be moved apart";
    return false;
}

bool ModelerSession::waitForFirstFrame() {
    for (int i = 0; i < 100; ++i) {
        // A picture of a single colour counts as not drawn yet. The wait lasts about 5 seconds
        // plus the time the captures take.
        if (x.capture(modelWindow).distinctColours() > 1)
            return true;
        sleepSeconds(0.05);
    }
    problem = "the view shows no frame";
    return false;
}

bool ModelerSession::start() {
    if (!x.connected()) {
        sleepSeconds(0.2);  // a rare reset of a first connection to a busy X server: one more try
        if (!x.connect()) {
            problem = "no X display";
            return false;
        }
    }
    // Tried once here because xdotool() drops the exit status; a missing tool would otherwise show
    // only as gestures without effect.
    if (runCommand({"xdotool", "version"}) != 0) {
        problem = "xdotool cannot be run";
        return false;
    }
    if (!prepareWorkDirectory())
        return false;
    // Both attempts share the directory prepared above. A failed first attempt leaves its text in
    // problem even if the second succeeds, so failure() means something only after start()
    // returned false.
    return launch() || launch();
}

bool ModelerSession::bothWindowsOpen() { return x.isViewable(controlsWindow) && x.isViewable(modelWindow); }

void ModelerSession::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    runCommand(command);
}

void ModelerSession::pickMenu(Menu menu, int item) {
    // The enum's order must match kMenuTitleX: File is 0 and clicks at x 20, View is 1 at 67,
    // Animate is 2 at 130.
    int title = static_cast<int>(menu);
    xdotool({"mousemove", "--window", std::to_string(controlsWindow), std::to_string(kMenuTitleX[title]),
             std::to_string(kMenuTitleY), "click", "1"});
    // The popup takes the keyboard once it is shown.
    x.waitForPopup(process.pid(), true, 3.0);
    sleepSeconds(0.05);
    // The first Down lands on item 1, so the item number is also the number of presses: FlatShaded
    // is 2 and sends Down, Down, Return.
    std::vector<std::string> keys = {"key", "--delay", "30"};
    for (int i = 0; i < item; ++i)
        keys.push_back("Down");
    keys.push_back("Return");
    xdotool(keys);
    // Waiting for the popup to go keeps the next gesture from landing in it.
    x.waitForPopup(process.pid(), false, 3.0);
}

void ModelerSession::selectControl(int index, bool addToSelection) {
    // index counts from 0 and the list must stand unscrolled: index 0 clicks at y 33, index 3 at
    // 33 + 13 * 3 = 72.
    std::string y = std::to_string(kBrowserFirstLineY + kBrowserLineHeight * index);
    std::vector<std::string> args = {"mousemove", "--window", std::to_string(controlsWindow),
                                     std::to_string(kBrowserLineX), y};
    if (addToSelection)
        args.insert(args.end(), {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    else
        args.insert(args.end(), {"click", "1"});
    xdotool(args);
    // A click opens no window to wait for, so a fixed pause gives the program time to act on it.
    sleepSeconds(0.15);
}

void ModelerSession::dragSlider(int row, double fromFraction, double toFraction) {
    // Each control takes two rows, the label above its slider, and the pointer aims at the
    // slider's middle: row 0 gives 25 + 20 + 10 = 55, row 1 gives 95.
    const int y = kPaneTop + kRowHeight * (2 * row + 1) + kRowHeight / 2;
    auto xAt = [](double fraction) {
        // Adding 0.5 rounds to the nearest pixel. Fraction 0 gives 182 + 0 + 4 = 186, and 1 gives
        // 182 + 177 + 4 = 363. The press must land on the knob, so fromFraction has to be where
        // the knob stands now.
        return kSliderTrackLeft + static_cast<int>(fraction * kSliderTravel + 0.5) + kKnobGrip;
    };
    const std::string window = std::to_string(controlsWindow);
    xdotool({"mousemove", "--window", window, std::to_string(xAt(fromFraction)), std::to_string(y), "mousedown",
             "1"});
    // Paced moves: the toolkit merges queued motion and drops one that comes with the release.
    const int steps = 6;
    for (int s = 1; s <= steps; ++s) {
        double fraction = fromFraction + (toFraction - fromFraction) * s / steps;
        xdotool({"mousemove", "--window", window, std::to_string(xAt(fraction)), std::to_string(y)});
        sleepSeconds(0.03);
    }
    // Lets the last move be handled before the release; if it were dropped, the knob would stay at
    // the fifth of the six steps.
    sleepSeconds(0.1);
    xdotool({"mouseup", "1"});
    sleepSeconds(0.1);
}

void ModelerSession::dragInView(int button, int x0, int y0, int x1, int y1) {
    const std::string window = std::to_string(modelWindow);
    const std::string b = std::to_string(button);
    xdotool({"mousemove", "--window", window, std::to_string(x0), std::to_string(y0), "mousedown", b});
    const int steps = 6;
    for (int s = 1; s <= steps; ++s) {
        // Multiplying before dividing keeps the integer steps even and ends exactly on the target:
        // from 100 to 110 the moves go to 101, 103, 105, 106, 108 and 110.
        xdotool({"mousemove", "--window", window, std::to_string(x0 + (x1 - x0) * s / steps),
                 std::to_string(y0 + (y1 - y0) * s / steps)});
        sleepSeconds(0.03);
    }
    sleepSeconds(0.1);
    xdotool({"mouseup", b});
    sleepSeconds(0.1);
}

void ModelerSession::pressKeys(XWindowId window, const std::vector<std::string>& keys) {
    // The key command below names no window, so its keys go to whichever has the focus; --sync
    // waits for the focus to arrive first.
    xdotool({"windowfocus", "--sync", std::to_string(window)});
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    xdotool(args);
}

XWindowId ModelerSession::waitForDialog(const std::string& title) {
    return x.waitForWindow(title, process.pid(), 5.0);
}

bool ModelerSession::chooseFileName(XWindowId dialog, const std::string& name, int eraseCount) {
    // End puts the cursor behind the old name so that BackSpace eats it from the right. An
    // eraseCount below the old name's length leaves its beginning in front of the new one.
    std::vector<std::string> keys = {"End"};
    for (int i = 0; i < eraseCount; ++i)
        keys.push_back("BackSpace");
    pressKeys(dialog, keys);
    // Typed slowly, as the dialog completes names while they are typed.
    xdotool({"type", "--delay", "40", name});
    sleepSeconds(0.1);
    xdotool({"key", "Return"});
    // A closed dialog is all this confirms, not that the file was read or written.
    return x.waitUntilGone(dialog, 3.0);
}

XWindowId ModelerSession::waitForAlert(double seconds) { return x.waitForWindow("", process.pid(), seconds); }

bool ModelerSession::dismissAlert(XWindowId alert) {
    pressKeys(alert, {"Return"});
    return x.waitUntilGone(alert, 3.0);
}

ScreenImage ModelerSession::settledModelPicture() {
    // Unchanged for a third of a second: on a loaded machine a redraw already asked
    // for (the spot light's second frame, a menu pick) can come later than 50 ms.
    const int kStableCaptures = 7;
    ScreenImage previous = x.capture(modelWindow);
    int stable = 0;
    // Seven captures in a row must equal the one before, and any change starts the count again.
    // After 120 rounds, at least 6 seconds, the latest capture is returned even if the view is
    // still changing, as in an animation.
    for (int i = 0; i < 120 && stable < kStableCaptures; ++i) {
        sleepSeconds(0.05);
        ScreenImage current = x.capture(modelWindow);
        stable = current == previous ? stable + 1 : 0;
        previous = current;
    }
    return previous;
}

ScreenImage ModelerSession::modelPictureChangedFrom(const ScreenImage& before, double seconds) {
    ScreenImage current = x.capture(modelWindow);
    // A view that already differs returns at once. On timeout, after about 60 pauses for 3
    // seconds, the result still equals before, so the caller has to compare. The first differing
    // picture may be caught midway through a change; settledModelPicture() waits for the final
    // one.
    for (int i = 0; current == before && i < seconds / 0.05; ++i) {
        sleepSeconds(0.05);
        current = x.capture(modelWindow);
    }
    return current;
}
