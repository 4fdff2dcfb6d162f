// The File menu's actions: thin dialogs around the file functions, and the one
// way their failures are told.
#include "app/file_actions.h"

#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "draw/ray_export.h"
#include "lamp/camera_values.h"
#include "lamp/drawable_frame.h"
#include "view/bitmap_snapshot.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <functional>
#include <memory>
#include <utility>
#include <iostream>

namespace {

// What went wrong in a file action.
struct FileFailure {
    std::string failure;              // what could not be done: "couldn't save bitmap file"
    std::string reason;               // why, as the system or the reader says it; may be empty
    const char* alertText = nullptr;  // the alert's own text, where it has one
};

// A failure is told on standard error, naming the file (the reason on the next
// line), and in an alert that says the same.
void report(const FileFailure& what, const std::string& path) {
    std::cerr << "Error: " << what.failure << " " << path << std::endl;
    if (!what.reason.empty())
        std::cerr << "    " << what.reason << std::endl;
    if (what.alertText)
        fl_alert("%s", what.alertText);
    else
        fl_alert("Error: %s\n%s\n\n%s", what.failure.c_str(), path.c_str(), what.reason.c_str());
}

// Gives what failed back to the caller; false, for a return.
bool failWith(FileFailure& failure, FileFailure what) {
    failure = std::move(what);
    return false;
}

// Does the action on a path; false, with what failed in failure, when it failed.
using FileAction = std::function<bool(const char* path, FileFailure& failure)>;

// Asks for a path with the file chooser of the File menu and runs the action on
// it; a cancelled chooser does nothing.
void chooseAndRun(const char* title, const char* pattern, const FileAction& action) {
    const char* chosen = fl_file_chooser(title, pattern, nullptr, 0);
    if (!chosen)
        return;
    const std::string path = chosen;  // the chooser's buffer is reused by later dialogs
    FileFailure failure;
    if (!action(path.c_str(), failure))
        report(failure, path);
}

}  // namespace

bool viewFrameIsDrawable(const ModelerView& view, std::string& error) {
    ModelerApplication* app = ModelerApplication::Instance();
    SceneValues values{};
    for (int i = 0; i < LampControlCount && i < app->GetControlCount(); ++i)
        values[i] = app->GetControlValue(i);
    storeCameraValues(*view.camera, values);
    return frameIsDrawable(values, error);
}

bool exportRayScene(ModelerView& view, const char* path, bool& opened, std::string& error) {
    RayExport rayExport;
    opened = rayExport.begin(path, kInteractiveSave, error);
    if (!opened)
        return false;
    // One direct frame: every exportable primitive writes its entry instead of drawing.
    view.make_current();
    view.draw();
    return rayExport.end(error);
}

bool savePositionTo(ModelerWindows& windows, const char* path, std::string& error) {
    ModelerApplication* app = ModelerApplication::Instance();
    std::vector<double> values;
    for (int i = 0; i < app->GetControlCount(); ++i)
        values.push_back(app->GetControlValue(i));
    return writePositionFile(path, *windows.view->camera, values, error, kInteractiveSave);
}

bool openPositionFrom(ModelerWindows& windows, const char* path, std::string& error) {
    ModelerApplication* app = ModelerApplication::Instance();
    bool opened = false;
    if (!readPositionFile(
            path, *windows.view->camera, app->GetControlCount(),
            [app](int index, double value) { app->SetControlValue(index, value); }, opened,
            error))
        return false;
    windows.view->redraw();
    return true;
}

void ModelerWindows::saveRaytracerFile(Fl_Widget* widget, void*) {
    ModelerView& view = *fromWidget(widget)->view;
    chooseAndRun("Save RAY File", "*.ray", [&view](const char* path, FileFailure& failure) {
        std::string reason;
        // Refused before the file is touched: an older file of that name stays as it was.
        if (!viewFrameIsDrawable(view, reason))
            return failWith(failure, {"couldn't save ray file", reason});
        bool opened = false;
        if (exportRayScene(view, path, opened, reason))
            return true;
        if (!opened)
            return failWith(failure, {"couldn't open ray file", reason, "Error opening file."});
        return failWith(failure, {"couldn't save ray file", reason});
    });
}

void ModelerWindows::saveBitmapFile(Fl_Widget* widget, void*) {
    ModelerWindows* windows = fromWidget(widget);
    // A new chooser every time, so the dialog always opens on the working directory.
    windows->fileChooser =
        std::make_unique<Fl_File_Chooser>(".", "*.bmp", Fl_File_Chooser::CREATE, "Save BMP File");
    windows->fileChooser->preview(0);
    windows->fileChooser->show();
    while (windows->fileChooser->shown()) {
        windows->fileChooser->preview(0);
        Fl::wait();
    }
    if (const char* path = windows->fileChooser->value(1)) {
        std::string reason;
        if (!saveViewSnapshot(*windows->modelWindow, *windows->view, path, reason))
            report({"couldn't save bitmap file", reason}, path);
    }
    // Released only now: the path lives in the chooser.
    windows->fileChooser.reset();
}

void ModelerWindows::savePositionFile(Fl_Widget* widget, void*) {
    ModelerWindows& windows = *fromWidget(widget);
    chooseAndRun("Save .pos File", "*.pos", [&windows](const char* path, FileFailure& failure) {
        std::string reason;
        return savePositionTo(windows, path, reason) ||
               failWith(failure, {"couldn't save position file", reason});
    });
}

void ModelerWindows::openPositionFile(Fl_Widget* widget, void*) {
    ModelerWindows& windows = *fromWidget(widget);
    chooseAndRun("Open .pos File", "*.pos", [&windows](const char* path, FileFailure& failure) {
        std::string reason;
        return openPositionFrom(windows, path, reason) ||
               failWith(failure, {"couldn't read position file", reason});
    });
}
