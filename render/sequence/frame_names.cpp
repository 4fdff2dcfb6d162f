// Frame numbers in output names.
#include "render/sequence/frame_names.h"

namespace {

struct FieldPosition {
    size_t start = std::string::npos;  // npos: no field
    size_t length = 0;
};

// The last run of '#' after the last '/': a '#' in a folder name is kept as it is.
FieldPosition findField(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t end = path.rfind('#');
    if (end == std::string::npos || end < nameStart)
        return {};
    size_t start = end;
    while (start > nameStart && path[start - 1] == '#')
        --start;
    return {start, end - start + 1};
}

} // namespace

bool hasFrameNumberField(const std::string& path) {
    return findField(path).start != std::string::npos;
}

bool findFrameNumberField(const std::string& path, size_t& start, size_t& length) {
    const FieldPosition field = findField(path);
    start = field.start;
    length = field.length;
    return field.start != std::string::npos;
}

std::string frameFileName(const std::string& path, int frame) {
    const FieldPosition field = findField(path);
    if (field.start == std::string::npos)
        return path;
    std::string number = std::to_string(frame);
    if (number.size() < field.length)
        number.insert(0, field.length - number.size(), '0');
    return path.substr(0, field.start) + number + path.substr(field.start + field.length);
}
