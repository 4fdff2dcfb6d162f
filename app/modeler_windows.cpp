// Window construction, the menu table and the interface callbacks.
#include "app/modeler_windows.h"

#include "app/modeler_application.h"
#include "draw/draw_settings.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <iterator>

// text, shortcut, callback, user data, flags, label type, font, size, colour
Fl_Menu_Item ModelerWindows::menuTable[20] = {
    {"File", 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, 14, 0},
    {"Save Raytracer File", 0, saveRaytracerFile, nullptr, 0, FL_NORMAL_LABEL, 0, 14, 0},
    {"Save Bitmap File", 0, saveBitmapFile, nullptr, FL_MENU_DIVIDER, FL_NORMAL_LABEL, 0, 14, 0},
    {"Open Position File", 0, openPositionFile, nullptr, 0, FL_NORMAL_LABEL, 0, 14, 0},
    {"Save Position File", 0, savePositionFile, nullptr, FL_MENU_DIVIDER, FL_NORMAL_LABEL, 0, 14, 0},
    {"Exit", 0, OnExit, nullptr, 0, FL_NORMAL_LABEL, 0, 14, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"View", 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, 14, 0},
    {"Normal", 0, OnNormal, nullptr, FL_MENU_RADIO | FL_MENU_VALUE, FL_NORMAL_LABEL, 0, 14, 0},
    {"Flat Shaded", 0, OnFlatShaded, nullptr, FL_MENU_RADIO, FL_NORMAL_LABEL, 0, 14, 0},
    // The divider ends the draw-mode radio group; the quality group follows.
    {"Wireframe", 0, OnWireframe, nullptr, FL_MENU_RADIO | FL_MENU_DIVIDER, FL_NORMAL_LABEL, 0, 14, 0},
    {"High Quality", 0, OnHighQuality, nullptr, FL_MENU_RADIO, FL_NORMAL_LABEL, 0, 14, 0},
    {"Medium Quality", 0, OnMediumQuality, nullptr, FL_MENU_RADIO | FL_MENU_VALUE, FL_NORMAL_LABEL, 0, 14, 0},
    {"Low Quality", 0, OnLowQuality, nullptr, FL_MENU_RADIO, FL_NORMAL_LABEL, 0, 14, 0},
    {"Poor Quality", 0, OnPoorQuality, nullptr, FL_MENU_RADIO, FL_NORMAL_LABEL, 0, 14, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"Animate", 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, 14, 0},
    {"Enable", 0, OnAnimateEnable, nullptr, FL_MENU_TOGGLE, FL_NORMAL_LABEL, 0, 14, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

namespace {
// Screen position of the controls window when first shown, and the gap to the model window.
constexpr int kFirstLeft = 40;
constexpr int kFirstTop = 60;
constexpr int kWindowGap = 20;
} // namespace

namespace {

// The table entry with this callback, found when the program starts, so that a
// pointer into the table follows its entry through any edit of the table; null
// when there is none, which the program's start refuses (checkMenuTable).
Fl_Menu_Item* entryWithCallback(Fl_Menu_Item* table, size_t count, Fl_Callback* callback) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].callback() == callback)
            return &table[i];
    }
    return nullptr;
}

} // namespace

// Keep this definition below menuTable: statics of one file are initialised in the order they are
// defined, so the table is sure to be filled when it is searched. As the table stands, the result
// is entry 17.
Fl_Menu_Item* const ModelerWindows::enableItem =
    entryWithCallback(ModelerWindows::menuTable, std::size(ModelerWindows::menuTable),
                      ModelerWindows::OnAnimateEnable);

bool ModelerWindows::checkMenuTable(std::string& error) {
    if (enableItem)
        return true;
    error = "The menu table has no entry for a menu item the program needs.";
    return false;
}

ModelerWindows::ModelerWindows() {
    controlsWindow = new Fl_Window(395, 326, "Vandrel Modeler (QX07)");
    // Passing this as the callback's data also makes it the window's user data, which is where
    // fromWidget looks for it. The model window needs the same.
    controlsWindow->callback(OnWindowClose, this);

    menuBar = new Fl_Menu_Bar(0, 0, 395, 25);
    menuBar->menu(menuTable);

    controlsBrowser = new Fl_Browser(0, 25, 140, 300, "Controls");
    controlsBrowser->type(FL_MULTI_BROWSER);
    controlsBrowser->textsize(10);
    controlsBrowser->callback(OnControlsBrowser);
    // Extra width goes to the browser while the slider pane moves right and stays 250 wide; extra
    // height stretches both, since they span the same rows.
    controlsWindow->resizable(controlsBrowser);

    sliderScroll = new Fl_Scroll(145, 25, 250, 300);
    sliderScroll->type(Fl_Scroll::VERTICAL_ALWAYS);
    // The pack is 25 pixels narrower than the scroll area, which leaves room for the vertical
    // scroll bar that is always shown.
    sliderPack = new Fl_Pack(145, 25, 225, 300);
    // Each end() makes the enclosing group current again, so the groups are closed from the inside
    // out. Init reopens the pack to add the sliders.
    sliderPack->end();
    sliderScroll->end();
    controlsWindow->end();

    modelWindow = new Fl_Window(340, 296, "Model");
    modelWindow->callback(OnWindowClose, this);
    // Only a placeholder: ModelerApplication::Init deletes it and stores the model's view here, so
    // read the view member afresh instead of keeping a copy of the pointer from before Init.
    view = new ModelerView(0, 0, 340, 295, "ModelerView");
    modelWindow->resizable(view);
    modelWindow->end();
}

ModelerWindows::~ModelerWindows() {
    delete controlsWindow;
    delete modelWindow;
}

void ModelerWindows::Show() {
    // Side by side on first showing, so the view never hides the controls.
    if (!controlsWindow->shown() && !modelWindow->shown()) {
        controlsWindow->position(kFirstLeft, kFirstTop);
        // With the controls window 395 wide, the model window starts at x = 40 + 395 + 20 = 455.
        modelWindow->position(kFirstLeft + controlsWindow->w() + kWindowGap, kFirstTop);
    }
    controlsWindow->show();
    modelWindow->show();
    view->show();
}

ModelerWindows* ModelerWindows::fromWidget(Fl_Widget* widget) {
    // For a window, window() would give its parent, so a window is taken as itself. The window
    // found must be one of the two built here, because the cast below does not check the user
    // data.
    Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
    return static_cast<ModelerWindows*>(window->user_data());
}

// Fl::run returns once no window is shown, so hiding both ends the program through main's normal
// path, with ModelerApplication::Destroy still to run.
void ModelerWindows::hideBoth() {
    controlsWindow->hide();
    modelWindow->hide();
}

void ModelerWindows::OnWindowClose(Fl_Widget*, void* data) {
    // Escape also calls a window's callback (as FL_SHORTCUT); only a real close request closes.
    if (Fl::event() == FL_CLOSE)
        static_cast<ModelerWindows*>(data)->hideBoth();
}

void ModelerWindows::OnControlsBrowser(Fl_Widget* widget, void*) {
    Fl_Browser* browser = static_cast<Fl_Browser*>(widget);
    ModelerApplication* app = ModelerApplication::Instance();
    // One action in a multi-browser can change several lines, so every control is brought into
    // step with its line. A hidden control keeps its slider value.
    for (int i = 0; i < app->GetControlCount(); ++i) {
        if (browser->selected(i + 1))
            app->ShowControl(i);
        else
            app->HideControl(i);
    }
}

void ModelerWindows::OnExit(Fl_Widget* widget, void*) { fromWidget(widget)->hideBoth(); }

namespace {

// The mode is stored in the shared settings first; redraw() only marks the view, and the drawing
// follows later from the event loop.
void setModeAndRedraw(Fl_Widget* widget, DrawMode mode) {
    DrawSettings::instance().setDrawMode(mode);
    ModelerWindows::fromWidget(widget)->view->redraw();
}

void setQualityAndRedraw(Fl_Widget* widget, RenderQuality quality) {
    DrawSettings::instance().setQuality(quality);
    ModelerWindows::fromWidget(widget)->view->redraw();
}

} // namespace

// FLTK moves the radio marks itself, and these callbacks carry the choice to DrawSettings. The
// marks preset in menuTable run no callback, so changing a preset entry does not change the
// setting.
void ModelerWindows::OnNormal(Fl_Widget* w, void*) { setModeAndRedraw(w, DrawMode::Normal); }
void ModelerWindows::OnFlatShaded(Fl_Widget* w, void*) { setModeAndRedraw(w, DrawMode::FlatShaded); }
void ModelerWindows::OnWireframe(Fl_Widget* w, void*) { setModeAndRedraw(w, DrawMode::Wireframe); }
void ModelerWindows::OnHighQuality(Fl_Widget* w, void*) { setQualityAndRedraw(w, RenderQuality::High); }
void ModelerWindows::OnMediumQuality(Fl_Widget* w, void*) { setQualityAndRedraw(w, RenderQuality::Medium); }
void ModelerWindows::OnLowQuality(Fl_Widget* w, void*) { setQualityAndRedraw(w, RenderQuality::Low); }
void ModelerWindows::OnPoorQuality(Fl_Widget* w, void*) { setQualityAndRedraw(w, RenderQuality::Poor); }

void ModelerWindows::OnAnimateEnable(Fl_Widget*, void*) {
    // FLTK flips the toggle before it calls back, so the flag already holds the new state: the
    // first pick sets it and animating becomes true. Reading the flag, not inverting animating,
    // keeps the check mark and the animation in step.
    ModelerApplication::Instance()->animating = (enableItem->flags & FL_MENU_VALUE) != 0;
}
