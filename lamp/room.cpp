// The room: wooden floor and walls as textured quads, then the rug and the three
// wall pictures as thin textured discs.
#include "lamp/room.h"

#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/scene_part.h"
#include "draw/scene_recorder.h"
#include "lamp/textures.h"

#include <GL/gl.h>

#include <cmath>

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
constexpr double kDiscRadius = 15;
constexpr double kDiscThickness = 0.1;
void drawThinDisc() { primCylinder(kDiscThickness, kDiscRadius, kDiscRadius); }

// Where the discs stand: the rug's centre height and the pictures' wall offsets.
constexpr double kRugY = -0.89;
constexpr double kRightPictureX = 14.89;
constexpr double kLeftPictureX = -14.99;
constexpr double kBackPictureZ = -14.99;
constexpr double kPictureY = 14.5;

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
        glTranslated(0, kRugY, 0);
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
        glTranslated(kRightPictureX, kPictureY, 0);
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
        glTranslated(kLeftPictureX, kPictureY, 0);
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
        glTranslated(0, kPictureY, kBackPictureZ);
        drawThinDisc();
    glPopMatrix();
    endTexture();
}

// A flat face of the room, square or round, perpendicular to one axis: the
// points whose coordinate on that axis is offset and whose other two lie within
// extent of centre (a square's half side, a disc's radius).
struct RoomFace {
    int axis;
    double offset;
    double centre[2];  // on the two axes after axis, in the cycle x, y, z
    double extent;
    bool round;
};

// The faces that face into the room: the wood, the rug's top and the pictures'
// room sides as drawn above, then the open top and front, where the walls end.
const RoomFace kRoomFaces[] = {
    {1, -1, {0, 0}, 15, false},                                            // floor
    {2, -15, {0, 14.5}, 15.5, false},                                      // back wall
    {0, -15, {14.5, 0}, 15.5, false},                                      // left wall
    {0, 15, {14.5, 0}, 15.5, false},                                       // right wall
    {1, kRugY, {0, 0}, kDiscRadius, true},                                 // rug
    {0, kRightPictureX, {kPictureY, 0}, kDiscRadius, true},                // right picture
    {0, kLeftPictureX + kDiscThickness, {kPictureY, 0}, kDiscRadius, true},  // left picture
    {2, kBackPictureZ + kDiscThickness, {0, kPictureY}, kDiscRadius, true},  // back picture
    {1, 30, {0, 0}, 15, false},                                            // open top
    {2, 15, {0, 14.5}, 15.5, false},                                       // open front
};

// For a ray that meets nothing (it starts outside): about the start-up lamp's
// reach from its bulb to the rug.
constexpr double kReachOutsideRoom = 6;

bool faceHolds(const RoomFace& face, const double point[3]) {
    const double u = point[(face.axis + 1) % 3] - face.centre[0];
    const double v = point[(face.axis + 2) % 3] - face.centre[1];
    if (face.round)
        return u * u + v * v <= face.extent * face.extent;
    return std::fabs(u) <= face.extent && std::fabs(v) <= face.extent;
}

} // namespace

double roomReach(const double from[3], const double along[3]) {
    const double size = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
    if (!(size > 0) || !std::isfinite(size))
        return kReachOutsideRoom;
    double nearest = INFINITY;
    for (const RoomFace& face : kRoomFaces) {
        const double step = along[face.axis] / size;
        if (step == 0)
            continue;
        const double t = (face.offset - from[face.axis]) / step;
        if (!(t > 0) || t >= nearest)
            continue;
        const double point[3] = {from[0] + t * along[0] / size, from[1] + t * along[1] / size,
                                 from[2] + t * along[2] / size};
        if (faceHolds(face, point))
            nearest = t;
    }
    return std::isfinite(nearest) ? nearest : kReachOutsideRoom;
}

void drawRoom() {
    SceneGroup room("room");
    drawWood();
    // No material is set after the wood: the rug and the pictures wear its 0.2 grey.
    drawRug();
    drawRightPicture();
    drawLeftPicture();
    drawBackPicture();
}
