// How a function of the libraries reports a failure: the reason goes to the
// caller's message and the call returns false.
#pragma once

#include <string>

inline bool fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}
