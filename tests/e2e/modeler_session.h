// The real modeler as a person uses it, for the end-to-end tests: started in a
// fresh working directory with the six textures and a HOME of its own, its two
// windows found and moved apart, and the gestures that drive it through the
// X server with xdotool (menu picks, browser clicks, slider and view drags,
// keys, file dialogs, alerts).
#pragma once

#include "e2e/program_process.h"
#include "e2e/x_client.h"

#include <optional>
#include <string>
#include <vector>

enum class Menu { File, View, Animate };

// Menu items, counted from 1 from the top of their menu (dividers are no items).
enum FileItem { SaveRaytracerFile = 1, SaveBitmapFile, OpenPositionFile, SavePositionFile, Exit };
enum ViewItem { Normal = 1, FlatShaded, Wireframe, HighQuality, MediumQuality, LowQuality, PoorQuality };
enum AnimateItem { Enable = 1 };

extern const char* const kTextureNames[6];

class ModelerSession {
public:
    struct Options {
        std::vector<std::string> missingTextures;    // left out of the working directory
        std::vector<std::string> truncatedTextures;  // copied, then cut short
        std::string executable;                      // the program to start; empty: the one just built
    };

    ModelerSession();
    explicit ModelerSession(const Options& options);
    // Kills the program if it still runs and removes the working directory.
    ~ModelerSession();

    ModelerSession(const ModelerSession&) = delete;
    ModelerSession& operator=(const ModelerSession&) = delete;

    // Starts the program and waits for both windows, then moves them apart.
    // A first start that fails (a rare reset of the first X connection) is retried once.
    // On failure, failure() says why.
    bool start();
    const std::string& failure() const { return problem; }

    std::string workPath(const std::string& name) const;
    std::string errorOutput() const;
    // Polls the standard error until it holds text; false when it did not within seconds.
    bool waitForErrorText(const std::string& text, double seconds = 10.0) const;
    bool running() { return process.running(); }
    std::optional<int> waitForExit(double seconds) { return process.waitForExit(seconds); }
    bool bothWindowsOpen();

    // Clicks the menu's title in the menu bar, then picks the item with the keyboard.
    void pickMenu(Menu menu, int item);
    // Clicks a control's line in the controls browser; with addToSelection a Ctrl-click.
    void selectControl(int index, bool addToSelection = false);
    // Drags the knob of the slider shown in the given row of the slider pane (rows
    // count shown controls from 0, top to bottom) from one position of its travel
    // to another, both given as fractions from the left end (0) to the right end (1).
    void dragSlider(int row, double fromFraction, double toFraction);
    // A paced drag in the model window's view with a mouse button.
    void dragInView(int button, int x0, int y0, int x1, int y1);
    // Gives the window the keyboard and presses the keys (xdotool key names).
    void pressKeys(XWindowId window, const std::vector<std::string>& keys);

    // Waits for a file dialog by its title; 0 if none appeared.
    XWindowId waitForDialog(const std::string& title);
    // Types a file name into an open file dialog and confirms it: End, eraseCount
    // BackSpaces (a reused dialog keeps the previous name), the name, Return.
    // True when the dialog closed.
    bool chooseFileName(XWindowId dialog, const std::string& name, int eraseCount = 0);
    // Waits for an alert (a window without a name); 0 if none appeared.
    XWindowId waitForAlert(double seconds = 3.0);
    // Dismisses an alert with Return; true when it closed.
    bool dismissAlert(XWindowId alert);

    // The model window's picture once it has stayed the same for a third of a second.
    ScreenImage settledModelPicture();
    // Polls until the model window shows something other than `before`.
    ScreenImage modelPictureChangedFrom(const ScreenImage& before, double seconds = 3.0);

    XClient x;
    ProgramProcess process;
    XWindowId controlsWindow = 0;
    XWindowId modelWindow = 0;

private:
    bool prepareWorkDirectory();
    bool launch();
    bool waitForFirstFrame();
    void xdotool(const std::vector<std::string>& args);

    Options options;
    std::string workDir;
    std::string problem;
};
