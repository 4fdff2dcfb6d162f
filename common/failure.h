// How the codecs report a failure: the reason goes to the caller's message, when
// it asked for one, and the call returns false.
#pragma once

#include <string>

inline bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}
