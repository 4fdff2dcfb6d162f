// The user interface: the controls window (menu bar, controls browser, slider
// pane) and the model window (the OpenGL view), with the menu table and the
// callbacks of the windows, the menu items and the browser.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <memory>
#include <string>

class Fl_Browser;
class Fl_File_Chooser;
class Fl_Menu_Bar;
class Fl_Pack;
class Fl_Scroll;
class Fl_Widget;
class Fl_Window;
class ModelerView;

class ModelerWindows {
public:
    // Builds both windows and their widgets; shows nothing.
    ModelerWindows();
    // Deletes both windows and, with them, every widget they hold.
    ~ModelerWindows();

    ModelerWindows(const ModelerWindows&) = delete;
    ModelerWindows& operator=(const ModelerWindows&) = delete;

    // Shows the controls window, the model window, then the view itself.
    void Show();

    Fl_Window* controlsWindow;
    std::unique_ptr<Fl_File_Chooser> fileChooser;  // the snapshot's chooser, only while that action runs
    Fl_Menu_Bar* menuBar;
    Fl_Browser* controlsBrowser;
    Fl_Scroll* sliderScroll;
    Fl_Pack* sliderPack;
    Fl_Window* modelWindow;
    ModelerView* view;

    // Used in place by the menu bar, so the check marks live in it.
    static Fl_Menu_Item menuTable[20];
    static Fl_Menu_Item* const enableItem;  // Animate > Enable: the entry whose callback is OnAnimateEnable

    // Whether the menu table holds every entry the program points into. False,
    // with the reason in error, when an entry is missing (checked at the program's start).
    static bool checkMenuTable(std::string& error);

    static void OnWindowClose(Fl_Widget* widget, void* data);
    static void OnControlsBrowser(Fl_Widget* widget, void* data);
    static void OnExit(Fl_Widget* widget, void* data);
    static void OnNormal(Fl_Widget* widget, void* data);
    static void OnFlatShaded(Fl_Widget* widget, void* data);
    static void OnWireframe(Fl_Widget* widget, void* data);
    static void OnHighQuality(Fl_Widget* widget, void* data);
    static void OnMediumQuality(Fl_Widget* widget, void* data);
    static void OnLowQuality(Fl_Widget* widget, void* data);
    static void OnPoorQuality(Fl_Widget* widget, void* data);
    static void OnAnimateEnable(Fl_Widget* widget, void* data);

    // The File menu's actions: each asks for a path and hands it to the file functions.
    static void saveRaytracerFile(Fl_Widget* widget, void* data);
    static void saveBitmapFile(Fl_Widget* widget, void* data);
    static void openPositionFile(Fl_Widget* widget, void* data);
    static void savePositionFile(Fl_Widget* widget, void* data);

    // The window set a menu or browser callback belongs to: its window's user data.
    static ModelerWindows* fromWidget(Fl_Widget* widget);

    void hideBoth();
};
