// Mouse handling and frame setup of the model view.
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Directional lights (w = 0), fixed in world space because they are given after the view.
const GLfloat kLight0Position[4] = {4, 2, -4, 0};
const GLfloat kLight0Diffuse[4] = {1, 1, 1, 1};
const GLfloat kLight1Position[4] = {-2, 1, 5, 0};
const GLfloat kLight1Diffuse[4] = {1, 1, 1, 1};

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

double viewAspectRatio(int width, int height) {
    return height == 0 ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
}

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

void ModelerView::draw() {
    if (!valid()) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glEnable(GL_NORMALIZE);
    }
    glViewport(0, 0, w(), h());

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, viewAspectRatio(w(), h()), 1.0, 100.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    camera->applyView();
    glLightfv(GL_LIGHT0, GL_POSITION, kLight0Position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLight0Diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, kLight1Position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLight1Diffuse);
}
