// Worker processes that draw the frames of one run in parallel: each is forked
// before any OpenGL context exists, opens its own offscreen context, and draws
// blocks of consecutive frames, each block primed as a run starting at its first
// frame would be. Their records come back through pipes and are given out in
// frame order, with no more frames drawn ahead than a bounded window.
#pragma once

#include "render/cli/render_options.h"
#include "render/run/frame_drawer.h"
#include "render/run/frame_record.h"
#include "render/sequence/frame_schedule.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class FrameWorkers {
public:
    // jobs workers for options' frames (at least 2, no more than the frames).
    FrameWorkers(const RenderOptions& options, const SceneSchedule& schedule, FrameParts parts,
                 int jobs);
    // Ends every worker still running and waits for it.
    ~FrameWorkers();

    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Starts the workers and waits until each has its drawing surface. False,
    // with the reason in error (a worker's "cannot render: ..."), when one
    // could not.
    bool start(std::string& error);

    // The record of the next frame, from the first frame on. False, with the
    // reason in error, when a worker died or could not be reached.
    bool next(FrameRecord& record, std::string& error);

    // After the last frame: each worker told to end and waited for. False, with
    // the reason in error, when one did not end cleanly.
    bool stop(std::string& error);

private:
    struct Worker;
    struct Block {
        int first;
        int last;
    };

    bool startWorker(Worker& worker, std::string& error);
    [[noreturn]] void runWorker(int commandFd, int resultFd);
    bool handOutBlocks(std::string& error);
    bool receive(std::string& error);
    bool readFrom(Worker& worker, std::string& error);
    bool takeMessage(Worker& worker, std::string& error);
    std::string deathOf(Worker& worker);
    void endAll();

    const RenderOptions& options;
    const SceneSchedule& schedule;
    FrameParts parts;
    std::vector<Worker> workers;
    std::vector<Block> blocks;
    size_t nextBlock = 0;
    int window;  // frames drawn ahead of the next one given out, at most
    int nextFrame;
    std::map<int, FrameRecord> received;  // by frame, not yet given out
};

// Consecutive frames a worker draws at a time, and how many frames the run draws
// ahead of the next one written, for frames to draw over jobs workers.
int framesPerBlock(int frames, int jobs);
int framesDrawnAhead(int frames, int jobs);
