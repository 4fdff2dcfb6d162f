// A save's last step with the message a failed one reports.
#pragma once

#include "common/safe_file_writer.h"

#include <string>

// Commits writer's file, shown to the user as fileName. False, with error set to
// "cannot write FILE: REASON" and the target as commit() leaves it, on failure.
bool commitSave(SafeFileWriter& writer, const std::string& fileName, std::string& error);
