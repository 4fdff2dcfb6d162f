// The kinds of a frame's values.
#include "render/sequence/value_kind.h"

ValueKind valueKind(int id) {
    if (id == Mood || id == Action)
        return ValueKind::Step;
    // The modeler keeps an elevation dragged below 0 as 2*pi less a little.
    if (id == cameraValueId(Elevation) || id == cameraValueId(Azimuth) ||
        id == cameraValueId(Twist))
        return ValueKind::Angle;
    return ValueKind::Level;
}
