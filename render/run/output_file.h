// The files of one output: its name as on the command line, numbered by frame or not, the
// one file of a run (a pose's file, an animated glTF, the video, the values)
// held open from before the first frame to the end, and a frame's file held
// until every output of the frame has written its own.
#pragma once

#include "common/safe_file_writer.h"
#include "render/run/output.h"

#include <memory>
#include <string>
#include <utility>

class OutputFile {
public:
    // name: the FILE as on the command line; numbered: the last run of '#' in
    // it is the frame number; first and last: the frames the run writes.
    OutputFile(std::string name, bool numbered, int firstFrame, int lastFrame);

    // The name of frame's file.
    std::string nameAt(int frame) const;

    // Opens the one file and keeps it, or makes and removes a temporary in the
    // numbered files' folder. False, with "cannot write NAME: reason" in error, when not.
    bool open(std::string& error);

    // The writer of frame's file: the one file opened by open(), handed over
    // once, or a new writer (a numbered file).
    std::unique_ptr<SafeFileWriter> writerFor(int frame);

    // writerFor(frame), owned here and held: its commit completes the file, and
    // placeFrame() puts it in place.
    SafeFileWriter& frameWriter(int frame);

    // Puts the frame's completed file, if there is one, in place. False, with
    // "cannot write NAME: reason" in error, when it could not be.
    bool placeFrame(std::string& error);

    // Drops the one file if it was not handed over, and a frame's file not put
    // in place: their temporaries removed, plain targets left as they were.
    void abandon() {
        runFile.reset();
        framePending.reset();
    }

private:
    std::string commandLineName;
    bool numbered;
    std::string oneFile;  // empty: the run's frames have names of their own
    std::unique_ptr<SafeFileWriter> runFile;  // the one file's writer, until handed over
    std::unique_ptr<SafeFileWriter> framePending;  // from frameWriter() to placeFrame()
    std::string framePendingName;
};

// An output that writes through its OutputFile, opened and abandoned with it.
class FileOutput : public Output {
public:
    bool open(std::string& error) override { return file.open(error); }
    bool commitFrame(std::string& error) override { return file.placeFrame(error); }
    void abandon() override { file.abandon(); }

protected:
    explicit FileOutput(OutputFile outputFile) : file(std::move(outputFile)) {}

    OutputFile file;
};
