// The room: wooden floor and walls as textured quads, then the rug and the three
// wall pictures as thin textured discs.
#include "lamp/room.h"

#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/scene_part.h"
#include "draw/scene_recorder.h"
#include "lamp/textures.h"

#include <GL/gl.h>

namespace {

struct TexturedCorner {
    GLdouble s, t;
    GLdouble x, y, z;
};

// One wooden surface: its normal faces into the room, and it shows the whole image once.
struct WoodQuad {
    const char* part;
    GLdouble normal[3];
    TexturedCorner corners[4];
};

const WoodQuad kWoodQuads[] = {
    // floor, y = -1
    {"floor",
     {0, 1, 0},
     {{1, 1, -15, -1, -15}, {0, 1, 15, -1, -15}, {0, 0, 15, -1, 15}, {1, 0, -15, -1, 15}}},
    // back wall, z = -15
    {"back wall",
     {0, 0, 1},
     {{1, 0, -15, -1, -15}, {1, 1, -15, 30, -15}, {0, 1, 15, 30, -15}, {0, 0, 15, -1, -15}}},
    // wall x = -15
    {"left wall",
     {1, 0, 0},
     {{0, 0, -15, -1, -15}, {1, 0, -15, -1, 15}, {1, 1, -15, 30, 15}, {0, 1, -15, 30, -15}}},
    // wall x = +15
    {"right wall",
     {-1, 0, 0},
     {{1, 0, 15, -1, -15}, {1, 1, 15, 30, -15}, {0, 1, 15, 30, 15}, {0, 0, 15, -1, 15}}},
};

// The rug and the pictures are discs of radius 15 and thickness 0.1.
void drawThinDisc() { primCylinder(0.1, 15, 15); }

// Reports the wooden quads to a running scene capture, as drawWood draws them.
void reportWoodToCapture() {
    if (!sceneCaptureRunning())
        return;
    for (const WoodQuad& quad : kWoodQuads) {
        ScenePart part(quad.part);
        CapturedVertex corners[4];
        for (int i = 0; i < 4; ++i) {
            const TexturedCorner& c = quad.corners[i];
            corners[i] = {{c.x, c.y, c.z}, {quad.normal[0], quad.normal[1], quad.normal[2]},
                          {c.s, c.t}};
        }
        captureQuad(corners);
    }
}

// Floor and walls. They bypass the primitives, so they keep the polygon mode
// and shade model that the previous frame's last primitive left.
void drawWood() {
    useTexture(WoodTexture);
    glBegin(GL_QUADS);
    setAmbient(0.2f, 0.2f, 0.2f);
    setDiffuse(0.2f, 0.2f, 0.2f);
    for (const WoodQuad& quad : kWoodQuads) {
        glNormal3dv(quad.normal);
        for (const TexturedCorner& corner : quad.corners) {
            glTexCoord2d(corner.s, corner.t);
            glVertex3d(corner.x, corner.y, corner.z);
        }
    }
    glEnd();
    // The capture reads the model-view matrix, which it may not do between glBegin and glEnd.
    reportWoodToCapture();
    endTexture();
}

// A disc 0.01 above the floor; its upper face is the bottom cap.
void drawRug() {
    ScenePart part("rug");
    useTexture(MonsterTexture);
    glPushMatrix();
        glTranslated(0, -0.89, 0);
        glRotated(90, 1, 0, 0);
        drawThinDisc();
    glPopMatrix();
    endTexture();
}

// On the wall x = +15, facing the room with its bottom cap.
void drawRightPicture() {
    ScenePart part("right picture");
    useTexture(OldManTexture);
    glPushMatrix();
        glTranslated(14.89, 14.5, 0);
        glRotated(90, 0, 1, 0);
        drawThinDisc();
    glPopMatrix();
    endTexture();
}

// On the wall x = -15, facing the room with its top cap.
void drawLeftPicture() {
    ScenePart part("left picture");
    useTexture(NemoTexture);
    glPushMatrix();
        glTranslated(-14.99, 14.5, 0);
        glRotated(90, 0, 1, 0);
        drawThinDisc();
    glPopMatrix();
    endTexture();
}

// On the back wall z = -15, facing the room with its top cap.
void drawBackPicture() {
    ScenePart part("back picture");
    useTexture(FrontTexture);
    glPushMatrix();
        glTranslated(0, 14.5, -14.99);
        drawThinDisc();
    glPopMatrix();
    endTexture();
}

} // namespace

void drawRoom() {
    SceneGroup room("room");
    drawWood();
    // No material is set after the wood: the rug and the pictures wear its 0.2 grey.
    drawRug();
    drawRightPicture();
    drawLeftPicture();
    drawBackPicture();
}
