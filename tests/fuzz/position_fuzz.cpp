// libFuzzer target for the position file reader: any bytes as a file, a fake
// control setter that checks every index it is handed; a camera it applies is
// finite, and one it refuses is refused with a reason.
#include "controls/position_file.h"

#include "view/orbit_camera.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int kControlCount = 17;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    OrbitCamera camera;
    const OrbitCamera before = camera;
    std::vector<double> controls(kControlCount, 0.0);
    std::string reason;
    const bool applied = readPositionStream(
        in, camera, kControlCount,
        [&controls](int index, double value) {
            if (index < 0 || index >= kControlCount || !std::isfinite(value))
                std::abort();  // never an index out of range, nor a value that is not finite
            controls[index] = value;
        },
        reason);
    if (!applied && reason.empty())
        std::abort();
    const float fields[] = {camera.elevation, camera.azimuth,   camera.dolly,    camera.twist,
                            camera.lookAt[0], camera.lookAt[1], camera.lookAt[2]};
    for (float field : fields)
        if (!std::isfinite(field))
            std::abort();
    // A rejected file leaves the camera as it was.
    if (!applied &&
        (camera.elevation != before.elevation || camera.dirty != before.dirty))
        std::abort();
    return 0;
}
