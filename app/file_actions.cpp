// The File menu's actions: thin dialogs around the file functions.
#include "app/file_actions.h"

#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "draw/ray_export.h"
#include "view/bitmap_snapshot.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <cstdio>
#include <iostream>

namespace {

// Tells the user in an alert and on stderr that a file could not be written.
void reportSaveFailure(const char* what, const char* path, const std::string& reason) {
    std::fprintf(stderr, "Error: couldn't save %s %s: %s\n", what, path, reason.c_str());
    fl_alert("Could not save the %s\n%s\n\n%s", what, path, reason.c_str());
}

}  // namespace

bool exportRayScene(ModelerView& view, const char* path, bool* opened, std::string* error) {
    if (!beginRayExport(path)) {
        if (opened)
            *opened = false;
        if (error)
            *error = rayExportError();
        return false;
    }
    if (opened)
        *opened = true;
    // One direct frame: every exportable primitive writes its entry instead of drawing.
    view.make_current();
    view.draw();
    bool written = endRayExport();
    if (!written && error)
        *error = rayExportError();
    return written;
}

bool savePositionTo(ModelerWindows& windows, const char* path, std::string* error) {
    ModelerApplication* app = ModelerApplication::Instance();
    std::vector<double> values;
    for (int i = 0; i < app->GetControlCount(); ++i)
        values.push_back(app->GetControlValue(i));
    return writePositionFile(path, *windows.view->camera, values, error);
}

PositionReadResult openPositionFrom(ModelerWindows& windows, const char* path) {
    ModelerApplication* app = ModelerApplication::Instance();
    PositionReadResult result =
        readPositionFile(path, *windows.view->camera, app->GetControlCount(),
                         [app](int index, double value) { app->SetControlValue(index, value); });
    if (result == PositionReadResult::Applied)
        windows.view->redraw();
    return result;
}

void ModelerWindows::saveRaytracerFile(Fl_Widget* widget, void*) {
    ModelerWindows* windows = fromWidget(widget);
    const char* path = fl_file_chooser("Save RAY File", "*.ray", nullptr, 0);
    if (!path)
        return;
    std::string chosen = path;  // the chooser's buffer is reused by later dialogs
    bool opened = false;
    std::string reason;
    if (exportRayScene(*windows->view, chosen.c_str(), &opened, &reason))
        return;
    if (!opened) {
        std::fprintf(stderr, "Error: couldn't open ray file %s: %s\n", chosen.c_str(),
                     reason.c_str());
        fl_alert("Error opening file.");
    } else {
        reportSaveFailure("ray file", chosen.c_str(), reason);
    }
}

void ModelerWindows::saveBitmapFile(Fl_Widget* widget, void*) {
    ModelerWindows* windows = fromWidget(widget);
    // A new chooser every time, so the dialog always opens on the working directory.
    windows->fileChooser =
        new Fl_File_Chooser(".", "*.bmp", Fl_File_Chooser::CREATE, "Save BMP File");
    windows->fileChooser->preview(0);
    windows->fileChooser->show();
    while (windows->fileChooser->shown()) {
        windows->fileChooser->preview(0);
        Fl::wait();
    }
    const char* path = windows->fileChooser->value(1);
    if (path) {
        std::string reason;
        if (!saveViewSnapshot(*windows->modelWindow, *windows->view, path, &reason))
            reportSaveFailure("bitmap file", path, reason);
    }
    // Released only now: the path lives in the chooser.
    delete windows->fileChooser;
    windows->fileChooser = nullptr;
}

void ModelerWindows::savePositionFile(Fl_Widget* widget, void*) {
    ModelerWindows* windows = fromWidget(widget);
    const char* path = fl_file_chooser("Save .pos File", "*.pos", nullptr, 0);
    if (!path)
        return;
    std::string chosen = path;
    std::string reason;
    if (!savePositionTo(*windows, chosen.c_str(), &reason))
        reportSaveFailure("position file", chosen.c_str(), reason);
}

void ModelerWindows::openPositionFile(Fl_Widget* widget, void*) {
    ModelerWindows* windows = fromWidget(widget);
    const char* path = fl_file_chooser("Open .pos File", "*.pos", nullptr, 0);
    if (!path)
        return;
    std::string chosen = path;
    if (openPositionFrom(*windows, chosen.c_str()) != PositionReadResult::Applied) {
        std::cerr << "Error: couldn't read position file " << chosen << std::endl;
        fl_alert("Error: couldn't read position file %s", chosen.c_str());
    }
}
