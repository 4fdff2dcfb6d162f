// The values file: one CSV row per frame, the frame number, then one number per
// column; the caller names the columns and gives their numbers.
#pragma once

#include <string>
#include <vector>

// "frame", then each column's name (quoted where CSV needs it), with a line end.
std::string valuesCsvHeader(const std::vector<std::string>& columns);

// One row: the frame, then each number with six decimals, with a line end.
std::string valuesCsvRow(int frame, const std::vector<double>& numbers);

// A field as CSV writes it: in double quotes, inner quotes doubled, when it
// holds a comma, a quote, a line break or a blank at either end.
std::string csvField(const std::string& text);
