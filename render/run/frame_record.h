// What drawing one frame gives its outputs, as one record: the picture, the ray
// scene's text and the captured draw, each when an output asked for it, and the
// failure that stopped the frame. A record crosses from a worker process to the
// process that writes the files as bytes (encodeFrameRecord, decodeFrameRecord).
#pragma once

#include "draw/scene_capture.h"

#include <cstddef>
#include <string>
#include <vector>

struct FrameRecord {
    int frame = 0;
    bool hasPicture = false;
    int width = 0;  // of the picture, in pixels
    int height = 0;
    std::vector<unsigned char> pixels;  // RGB rows, bottom row first; empty when only png is wanted
    bool hasPng = false;
    std::vector<unsigned char> png;  // the picture as a PNG file's bytes
    bool hasRayScene = false;
    std::string rayScene;  // the ray scene file's text
    bool hasCapture = false;
    SceneCapture capture;
    // Not empty: the frame failed after the parts it has (the reason, as the run reports it).
    std::string error;
};

// The record as bytes, every number as the host keeps it (both ends are one program).
std::vector<unsigned char> encodeFrameRecord(const FrameRecord& record);

// The record those bytes hold. False, with the reason in error, when they are
// cut short, too long, or hold a count or size that does not fit them.
bool decodeFrameRecord(const unsigned char* bytes, size_t size, FrameRecord& record,
                       std::string& error);
