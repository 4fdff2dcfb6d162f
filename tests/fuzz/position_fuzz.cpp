// libFuzzer target for the position file reader: any bytes as a file, a fake
// control setter that checks every index it is handed.
#include "app/position_file.h"

#include "view/orbit_camera.h"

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
    PositionReadResult result =
        readPositionStream(in, camera, kControlCount, [&controls](int index, double value) {
            if (index < 0 || index >= kControlCount)
                std::abort();  // the reader must never hand out an index out of range
            controls[index] = value;
        });
    // A rejected file leaves the camera as it was.
    if (result != PositionReadResult::Applied &&
        (camera.elevation != before.elevation || camera.dirty != before.dirty))
        std::abort();
    return 0;
}
