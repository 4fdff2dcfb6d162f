// The option put ahead of an output's failure.
#include "render/run/outputs/named_output.h"

#include <utility>

NamedOutput::NamedOutput(std::string optionName, std::unique_ptr<Output> namedOutput)
    : option(std::move(optionName)), output(std::move(namedOutput)) {}

bool NamedOutput::named(bool ok, std::string& error) const {
    if (!ok)
        error = option + ": " + error;
    return ok;
}
