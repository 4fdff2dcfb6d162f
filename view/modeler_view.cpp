// Mouse handling of the model view; its frame setup is view/frame_setup.cpp.
#include "view/modeler_view.h"

#include "view/frame_setup.h"

#include <FL/Fl.H>

namespace {

DragMode dragModeForButton(int button) {
    switch (button) {
    case FL_LEFT_MOUSE:
        return DragMode::Rotate;
    case FL_MIDDLE_MOUSE:
        return DragMode::Pan;
    case FL_RIGHT_MOUSE:
        return DragMode::Dolly;
    default:
        return DragMode::None;
    }
}

} // namespace

ModelerView::ModelerView(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label), camera(new OrbitCamera()) {}

ModelerView::~ModelerView() { delete camera; }

int ModelerView::handle(int event) {
    int x = Fl::event_x();
    int y = Fl::event_y();
    DragMode mode = dragModeForButton(Fl::event_button());
    switch (event) {
    case FL_PUSH:
        if (mode != DragMode::None)
            camera->beginDrag(mode, x, y);
        redraw();
        return 1;
    case FL_RELEASE:
        if (mode != DragMode::None)
            camera->endDrag(x, y);
        redraw();
        return 1;
    case FL_DRAG:
        camera->drag(x, y);
        redraw();
        return 1;
    default:
        return 0;
    }
}

// FLTK clears valid() for a new context or a new size, and sets it after its own draw.
void ModelerView::draw() { setUpFrame(*camera, w(), h(), !valid()); }
