// Frame setup and the camera's viewing transform: the view's OpenGL calls.
#include "view/frame_setup.h"

#include "draw/draw_settings.h"
#include "draw/scene_observer.h"
#include "view/orbit_camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace {

// Directional lights (w = 0), fixed in world space because they are given after the view.
const GLfloat kLight0Position[4] = {4, 2, -4, 0};
const GLfloat kLight0Diffuse[4] = {1, 1, 1, 1};
const GLfloat kLight1Position[4] = {-2, 1, 5, 0};
const GLfloat kLight1Diffuse[4] = {1, 1, 1, 1};
// OpenGL's own specular colours of lights 0 and 1, which the frame leaves as they are.
const GLfloat kLight0Specular[4] = {1, 1, 1, 1};
const GLfloat kLight1Specular[4] = {0, 0, 0, 1};

CapturedLight directionalLight(const GLfloat* position, const GLfloat* diffuse,
                               const GLfloat* specular) {
    CapturedLight light;
    light.kind = CapturedLightKind::Directional;
    std::copy(position, position + 4, light.position);
    std::copy(diffuse, diffuse + 4, light.diffuse);
    std::copy(specular, specular + 4, light.specular);
    return light;
}

// Tells the scene observer of the camera and the two fixed lights.
void reportFrameToObserver(int width, int height) {
    SceneObserver* observer = DrawSettings::instance().sceneObserver;
    if (!observer)
        return;
    observer->frameSetUp(viewAspectRatio(width, height));
    observer->lightPlaced(directionalLight(kLight0Position, kLight0Diffuse, kLight0Specular));
    observer->lightPlaced(directionalLight(kLight1Position, kLight1Diffuse, kLight1Specular));
}

void setOneTimeState() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_NORMALIZE);
}

} // namespace

void OrbitCamera::applyView() {
    glMultMatrixf(viewRotation().data());
    glTranslatef(-eye[0], -eye[1], -eye[2]);
}

double viewAspectRatio(int width, int height) {
    return height == 0 ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
}

void setUpFrame(OrbitCamera& camera, int width, int height, bool newContext) {
    if (newContext)
        setOneTimeState();
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kViewFieldOfViewDegrees, viewAspectRatio(width, height), kViewNearPlane,
                   kViewFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    camera.applyView();
    glLightfv(GL_LIGHT0, GL_POSITION, kLight0Position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLight0Diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, kLight1Position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLight1Diffuse);
    reportFrameToObserver(width, height);
}
