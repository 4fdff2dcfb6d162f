// The values file's header and rows, in command-line units.
#include "render/run/outputs/values_output.h"

#include "export/values/values_csv.h"
#include "render/cli/value_columns.h"

#include <cstdio>

bool ValuesOutput::write(const FrameForOutput& frame, std::string&) {
    if (!writer) {
        writer = file.writerFor(firstFrame);
        std::fputs(valuesCsvHeader(valueColumnNames()).c_str(), writer->stream());
    }
    // A failed write shows when the file is committed.
    std::fputs(valuesCsvRow(frame.frame, valueColumnNumbers(*frame.values)).c_str(),
               writer->stream());
    return true;
}

bool ValuesOutput::finish(std::string& error) {
    std::string reason;
    if (!writer || writer->commit(reason))
        return true;
    error = "cannot write " + file.nameAt(firstFrame) + ": " + reason;
    return false;
}

void ValuesOutput::abandon() {
    writer.reset();
    FileOutput::abandon();
}
