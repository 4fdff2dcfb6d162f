// CSV header and rows of the values file.
#include "export/values/values_csv.h"

#include <cstdio>

namespace {

// The comma goes in front of each number, so a row can begin with the bare frame number and never
// ends in a comma: 2.5 is added as ",2.500000".
void appendNumber(std::string& row, double number) {
    char text[64];
    std::snprintf(text, sizeof text, ",%.6f", number);
    row += text;
}

}  // namespace

std::string csvField(const std::string& text) {
    const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                             (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needsQuotes)
        return text;
    // A field holding say "hi" becomes "say ""hi""": each inner quote is doubled, then the whole
    // is wrapped.
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string valuesCsvHeader(const std::vector<std::string>& columns) {
    std::string header = "frame";
    for (const std::string& column : columns)
        header += "," + csvField(column);
    return header + "\n";
}

// The numbers must come in the order of the header's columns; the counts are not compared here.
std::string valuesCsvRow(int frame, const std::vector<double>& numbers) {
    std::string row = std::to_string(frame);
    for (double number : numbers)
        appendNumber(row, number);
    return row + "\n";
}
