// The room: wooden floor and walls as textured quads, then the rug and the three
// wall pictures as thin textured discs.
#include "lamp/room.h"

#include "common/vector_math.h"
#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/scene_part.h"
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

// Reports the wooden quads to the scene observer, as drawWood draws them.
void reportWoodToObserver() {
    SceneObserver* observer = DrawSettings::instance().sceneObserver;
    if (!observer)
        return;
    for (const WoodQuad& quad : kWoodQuads) {
        ScenePart part(quad.part);
        CapturedVertex corners[4];
        for (int i = 0; i < 4; ++i) {
            const TexturedCorner& c = quad.corners[i];
            corners[i] = {{c.x, c.y, c.z}, {quad.normal[0], quad.normal[1], quad.normal[2]},
                          {c.s, c.t}};
        }
        observer->quadDrawn(corners);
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
    // The observer reads the model-view matrix, which it may not do between glBegin and glEnd.
    reportWoodToObserver();
    endTexture();
}

// The quarter turn that stands a disc up, about the x or the y axis; none: it
// lies in the plane x, y.
enum class DiscTurn { None, AboutX, AboutY };

// A textured disc of the room: its part, its image, where its centre stands and its turn.
struct RoomDisc {
    const char* part;
    TextureId texture;
    double centre[3];
    DiscTurn turn;
};

const RoomDisc kRoomDiscs[] = {
    // 0.01 above the floor; its upper face is the bottom cap.
    {"rug", MonsterTexture, {0, kRugY, 0}, DiscTurn::AboutX},
    // On the wall x = +15, facing the room with its bottom cap.
    {"right picture", OldManTexture, {kRightPictureX, kPictureY, 0}, DiscTurn::AboutY},
    // On the wall x = -15, facing the room with its top cap.
    {"left picture", NemoTexture, {kLeftPictureX, kPictureY, 0}, DiscTurn::AboutY},
    // On the back wall z = -15, facing the room with its top cap.
    {"back picture", FrontTexture, {0, kPictureY, kBackPictureZ}, DiscTurn::None},
};

void drawDisc(const RoomDisc& disc) {
    ScenePart part(disc.part);
    useTexture(disc.texture);
    glPushMatrix();
        glTranslated(disc.centre[0], disc.centre[1], disc.centre[2]);
        if (disc.turn == DiscTurn::AboutX)
            glRotated(90, 1, 0, 0);
        else if (disc.turn == DiscTurn::AboutY)
            glRotated(90, 0, 1, 0);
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

bool faceHolds(const RoomFace& face, Vec3d point) {
    const double u = point[(face.axis + 1) % 3] - face.centre[0];
    const double v = point[(face.axis + 2) % 3] - face.centre[1];
    if (face.round)
        return u * u + v * v <= face.extent * face.extent;
    return std::fabs(u) <= face.extent && std::fabs(v) <= face.extent;
}

} // namespace

double roomReach(const double from[3], const double along[3]) {
    const Vec3d start = vec3At(from), direction = vec3At(along);
    const double size = length(direction);
    if (!(size > 0) || !std::isfinite(size))
        return kReachOutsideRoom;
    double nearest = INFINITY;
    for (const RoomFace& face : kRoomFaces) {
        const double step = direction[face.axis] / size;
        if (step == 0)
            continue;
        const double t = (face.offset - start[face.axis]) / step;
        if (!(t > 0) || t >= nearest)
            continue;
        if (faceHolds(face, start + direction * t / size))
            nearest = t;
    }
    return std::isfinite(nearest) ? nearest : kReachOutsideRoom;
}

void drawRoom() {
    SceneGroup room("room");
    drawWood();
    // No material is set after the wood: the rug and the pictures wear its 0.2 grey.
    for (const RoomDisc& disc : kRoomDiscs)
        drawDisc(disc);
}
