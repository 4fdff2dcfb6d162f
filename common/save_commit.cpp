// A save's commit and the message of a failed one.
#include "common/save_commit.h"

bool commitSave(SafeFileWriter& writer, const std::string& fileName, std::string& error) {
    std::string reason;
    if (writer.commit(reason))
        return true;
    error = "cannot write " + fileName + ": " + reason;
    return false;
}
