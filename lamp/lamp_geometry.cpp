// The desk lamp as a hierarchy of primitive shapes: base and turntable, lower
// arm, elbow, upper arm and head with shade, socket and bulb; then its spot light.
#include "lamp/lamp_geometry.h"

#include "lamp/lamp_controls.h"
#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/scene_part.h"
#include "lamp/textures.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Spot light 2, given in the shade frame: 0.2 below the bulb's centre, along the beam.
const GLfloat kSpotPosition[4] = {0.0f, -0.2f, 1.38f, 1.0f};
const GLfloat kSpotDirection[3] = {0.0f, 0.0f, 1.0f};
const GLfloat kSpotSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kSpotCutoff = 42.0f;    // degrees
constexpr GLfloat kSpotExponent = 10.0f;

constexpr float kSteelGrey = 0.47f;
constexpr float kLeftAmbientGrey = 0.5f;  // the ambient colour the glowing parts leave behind

// The animation's dimming: the colour lasts frames 0 to 59, then drops at frame 60.
constexpr int32_t kDimFrame = 60;

// The spot light's diffuse colour: the slider colour, dimmed by 4 (alpha 3 before,
// 1 after) once an action has run its 60 frames in the moods that sadden the lamp.
void lightColour(const double* controls, const LampAnimationState& state, GLfloat colour[4]) {
    const bool saddened = state.lastMood == static_cast<int32_t>(LampMood::Depressed) ||
                          (state.lastMood == static_cast<int32_t>(LampMood::Happy) &&
                           state.lastAction == static_cast<int32_t>(LampAction::Yell));
    const double red = controls[LightRed], green = controls[LightGreen], blue = controls[LightBlue];
    if (!saddened) {
        colour[0] = static_cast<GLfloat>(red);
        colour[1] = static_cast<GLfloat>(green);
        colour[2] = static_cast<GLfloat>(blue);
        colour[3] = 1.0f;
        return;
    }
    const int32_t q = state.actionFrame / kDimFrame;
    colour[0] = static_cast<GLfloat>(red - 4 * q);
    colour[1] = static_cast<GLfloat>(green - 4 * q);
    colour[2] = static_cast<GLfloat>(blue - 4 * q);
    colour[3] = static_cast<GLfloat>(3 - 2 * q);
}

// The glowing parts take the light's slider colour as their ambient colour.
void setGlowAmbient(const double* controls) {
    setAmbient(static_cast<float>(controls[LightRed]), static_cast<float>(controls[LightGreen]),
               static_cast<float>(controls[LightBlue]));
}

// A thin pin from (x, y, z) running down to y - length.
void drawPin(double x, double y, double z, double length) {
    glPushMatrix();  // pin frame: its axis along -y
        glTranslated(x, y, z);
        glRotated(90, 1, 0, 0);
        primCylinder(length, 0.01, 0.01);
    glPopMatrix();
}

// One side bar of the lower arm: a long piece, a middle piece tilted about x, a top piece.
void drawSideBar(double startY, double middleTilt, double topShiftY) {
    glPushMatrix();  // side bar frame
        glTranslated(0.09, startY, 0);
        glRotated(-1, 0, 1, 0);
        primBox(0.1, 0.1, 2.2);
        glTranslated(0, 0, 2.19);
        glPushMatrix();  // middle piece frame
            glRotated(middleTilt, 1, 0, 0);
            primBox(0.1, 0.1, 0.88);
        glPopMatrix();
        glTranslated(0, topShiftY, 0.86648);
        primBox(0.1, 0.1, 0.52);
    glPopMatrix();
}

// From the room frame to the lamp frame: position, height, rocking, flip, and
// +z turned up. The lamp frame's origin is the centre of the base's underside.
void enterLampFrame(const LampPose& pose, const double* controls) {
    glTranslated(controls[XPosition], controls[YPosition] + pose.hop, controls[ZPosition]);
    glScaled(1, controls[Height], 1);
    glTranslated(0, -1, 0);

    // Reel tips toward -x about the base plate's rim at x = -2.1, lean toward +x about x = +2.1.
    glTranslated(-2.1, 0, 0);
    glRotated(pose.reel, 0, 0, 1);
    glTranslated(4.2, 0, 0);
    glRotated(-pose.lean, 0, 0, 1);
    glTranslated(-2.1, 0, 0);

    // The flip turns the lamp about the z axis through (0, 4, 0).
    glTranslated(0, 4, 0);
    glRotated(pose.flip, 0, 0, 1);
    glTranslated(0, -4, 0);

    glRotated(-90, 1, 0, 0);
}

// Base plate, disc, neck, turntable and pivot post; leaves the lower-arm frame current.
void drawBase(const LampPose& pose) {
    {
        ScenePart part("base");
        primCylinder(0.05, 2.1, 2.1);
        primCylinder(0.15, 2.0, 2.0);
    }
    glTranslated(0, 0, 0.15);
    {
        ScenePart part("neck");
        primCylinder(0.3, 0.3, 0.05);
    }

    glTranslated(0, 0, 0.25);
    glRotated(pose.baseRotation, 0, 0, 1);
    {
        ScenePart part("turntable");
        primCylinder(0.03, 0.25, 0.25);
    }
    glTranslated(0, 0, 0.03);
    {
        ScenePart part("pivot post");
        primCylinder(0.1, 0.12, 0.12);
    }

    glTranslated(0, 0, 0.1);
    glRotated(360 - pose.basePitch, 0, 1, 0);
}

// Lower joint and the three bars of the lower arm; leaves the elbow current.
void drawLowerArm() {
    {
        ScenePart part("lower joint");
        primTriangle(0.24, 0.12, 0, -0.24, 0.12, 0, 0.12, 0.12, 0.24);
        primTriangle(0.24, -0.12, 0, -0.24, -0.12, 0, 0.12, -0.12, 0.24);
        drawPin(0.145, 0.245, 0.02, 0.49);
        drawPin(0.12, 0.245, 0.19, 0.49);
        drawPin(-0.14, 0.145, 0.02, 0.29);
    }

    ScenePart part("lower arm");
    drawSideBar(-0.22, -5, 0.087);
    drawSideBar(0.12, 5, -0.087);
    glPushMatrix();  // centre bar frame
        glTranslated(-0.19, -0.05, 0);
        glRotated(1, 0, 1, 0);
        primBox(0.1, 0.1, 3.6);
    glPopMatrix();

    glTranslated(0, 0, 3.6);
}

// Elbow joint and the two upper bars, in the upper-arm frame; leaves the head joint current.
void drawUpperArm() {
    {
        ScenePart part("elbow");
        primTriangle(0.3, -0.12, -0.12, -0.25, -0.12, -0.12, 0, -0.12, 0.25);
        primTriangle(0.3, 0.12, -0.12, -0.25, 0.12, -0.12, 0, 0.12, 0.25);
        drawPin(-0.05, 0.145, 0, 0.29);
        drawPin(0.05, 0.15, -0.05, 0.29);
    }

    ScenePart part("upper arm");
    glPushMatrix();  // first upper bar frame
        glTranslated(-0.15, -0.05, 0);
        glRotated(31, 0, 1, 0);
        primBox(0.1, 0.1, 3.2);
    glPopMatrix();
    glPushMatrix();  // second upper bar frame
        glTranslated(0.1, -0.05, 0);
        glRotated(29, 0, 1, 0);
        primBox(0.1, 0.1, 3.1);
    glPopMatrix();

    glRotated(30, 0, 1, 0);
    glTranslated(0, 0, 3.1);
    glRotated(90, 0, 1, 0);
}

// Bracket, head pin, shade back and shade; leaves the shade frame current and
// texturing off. The shade frame's origin is the shade's apex, +z the beam.
void drawHead(const LampPose& pose) {
    ScenePart head("head");
    glPushMatrix();  // bracket frame
        glTranslated(-0.05, -0.05, -0.1);
        primBox(0.05, 0.1, 0.3);
    glPopMatrix();

    glTranslated(-0.025, 0, 0.15);
    glRotated(-90, 0, 1, 0);
    glRotated(90 - pose.lampPitch, 0, 1, 0);
    primCylinder(0.12, 0.02, 0.02);

    glRotated(90, 0, 1, 0);
    glRotated(pose.lampRotation, 1, 0, 0);
    glTranslated(-0.52, 0, -0.3);

    glPushMatrix();  // shade back frame
        glTranslated(0, 0, 0.1);
        ScenePart back("shade back");
        primCylinder(0.43125, 0.4, 0.4);
    glPopMatrix();
    ScenePart shade("shade");
    primOpenCone(1.7, 1.2);
    endTexture();
}

// Socket and bulb in the shade frame, glowing in the light's colour.
void drawSocketAndBulb(const double* controls) {
    glPushMatrix();  // socket frame
        glTranslated(0, 0, 0.5);
        setGlowAmbient(controls);
        ScenePart socket("socket", PartGlow::Ambient);
        primCylinder(0.51, 0.15, 0.2);
        setAmbient(kLeftAmbientGrey, kLeftAmbientGrey, kLeftAmbientGrey);
    glPopMatrix();
    glPushMatrix();  // bulb frame
        glTranslated(0, 0, 1.38);
        setGlowAmbient(controls);
        ScenePart bulb("bulb", PartGlow::Ambient);
        primSphere(0.4);
        setAmbient(kLeftAmbientGrey, kLeftAmbientGrey, kLeftAmbientGrey);
    glPopMatrix();
}

// Tells the scene observer where this frame places the spot light.
void reportSpotToObserver(const GLfloat diffuse[4]) {
    SceneObserver* observer = DrawSettings::instance().sceneObserver;
    if (!observer)
        return;
    CapturedLight spot;
    spot.kind = CapturedLightKind::Spot;
    std::copy(kSpotPosition, kSpotPosition + 4, spot.position);
    std::copy(kSpotDirection, kSpotDirection + 3, spot.direction);
    std::copy(diffuse, diffuse + 4, spot.diffuse);
    std::copy(kSpotSpecular, kSpotSpecular + 4, spot.specular);
    spot.cutoffDegrees = kSpotCutoff;
    spot.exponent = kSpotExponent;
    observer->lightPlaced(spot);
}

// Light 2 at the bulb, along the beam. OpenGL keeps it in eye space, so it
// lights the next frame's room and lamp.
void placeSpotLight(const double* controls, const LampAnimationState& animation) {
    GLfloat diffuse[4];
    lightColour(controls, animation, diffuse);
    glEnable(GL_LIGHT2);
    glLightfv(GL_LIGHT2, GL_POSITION, kSpotPosition);
    glLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, kSpotDirection);
    glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, kSpotCutoff);
    glLightf(GL_LIGHT2, GL_SPOT_EXPONENT, kSpotExponent);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT2, GL_SPECULAR, kSpotSpecular);
    reportSpotToObserver(diffuse);
}

} // namespace

void drawLamp(const LampPose& pose, const double* controls, const LampAnimationState& animation) {
    // The body and the shade wear steel; an unusable texture leaves them plain.
    SceneGroup lamp("lamp");
    useTexture(SteelTexture);
    setAmbient(kSteelGrey, kSteelGrey, kSteelGrey);
    setDiffuse(kSteelGrey, kSteelGrey, kSteelGrey);

    glPushMatrix();  // lamp frame: placed, rocked and flipped in the room
        enterLampFrame(pose, controls);
        drawBase(pose);
        drawLowerArm();
        glPushMatrix();  // upper-arm frame: bent at the elbow
            glRotated(pose.elbowPitch, 0, 1, 0);
            drawUpperArm();
            drawHead(pose);
            drawSocketAndBulb(controls);
            placeSpotLight(controls, animation);
        glPopMatrix();
    glPopMatrix();
}
