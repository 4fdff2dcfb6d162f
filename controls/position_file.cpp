// Position file writing and reading.
#include "controls/position_file.h"

#include "common/safe_file_writer.h"
#include "view/orbit_camera.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

bool writePositionFile(const char* path, const OrbitCamera& camera,
                       const std::vector<double>& controlValues, std::string& error,
                       SaveOptions options) {
    SafeFileWriter writer(path, options);
    if (!writer.opened(error))
        return false;
    FILE* out = writer.stream();
    std::fprintf(out, "%f %f %f %f %f %f %f\n", double(camera.elevation), double(camera.azimuth),
                 double(camera.dolly), double(camera.twist), double(camera.lookAt[0]),
                 double(camera.lookAt[1]), double(camera.lookAt[2]));
    for (size_t i = 0; i < controlValues.size(); ++i)
        std::fprintf(out, "%d %f\n", static_cast<int>(i), controlValues[i]);
    return writer.commit(error);
}

namespace {

// The camera's fields in the order of line 1.
const char* const kCameraFields[7] = {"elevation", "azimuth",   "dolly",    "twist",
                                      "look-at x", "look-at y", "look-at z"};

// Why line 1 could not give field: a float extraction that fails on a number too
// large for a float leaves the largest float of its sign.
std::string cameraRefusal(int field, float failedValue) {
    if (std::fabs(failedValue) == std::numeric_limits<float>::max())
        return std::string("the camera's ") + kCameraFields[field] +
               " on its first line is too large";
    return "its first line does not hold the seven camera numbers";
}

}  // namespace

bool readPositionStream(std::istream& in, OrbitCamera& camera, int controlCount,
                        const SetControlFunction& setControl, std::string& error) {
    float numbers[7] = {};
    for (int field = 0; field < 7; ++field) {
        if (!(in >> numbers[field])) {
            error = cameraRefusal(field, numbers[field]);
            return false;  // the camera is only set from a whole line 1
        }
    }

    camera.elevation = numbers[0];
    if (camera.elevation < 0.0f)
        camera.elevation += OrbitCamera::kTurn;  // once only: -7 stays negative
    camera.azimuth = numbers[1];
    camera.dolly = numbers[2];
    camera.twist = numbers[3];
    camera.lookAt[0] = numbers[4];
    camera.lookAt[1] = numbers[5];
    camera.lookAt[2] = numbers[6];
    camera.dirty = true;

    // Pairs in file order until one fails to read or names an index out of range.
    unsigned index = 0;
    float value = 0.0f;
    while (in >> index >> value) {
        if (controlCount <= 0 || index >= static_cast<unsigned>(controlCount))
            break;
        setControl(static_cast<int>(index), static_cast<double>(value));
    }
    return true;
}

bool readPositionFile(const char* path, OrbitCamera& camera, int controlCount,
                      const SetControlFunction& setControl, bool& opened, std::string& error) {
    opened = false;
    if (!path) {
        error = "no file name given";
        return false;
    }
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        error = errno ? std::strerror(errno) : "the file cannot be opened";
        return false;
    }
    opened = true;
    return readPositionStream(in, camera, controlCount, setControl, error);
}
