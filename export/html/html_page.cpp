// The page's text in order: head and styles, the controls, the licence notice,
// the settings, the .glb in base64, three.js, then the viewer's script.
#include "export/html/html_page.h"

#include "common/write_all.h"
#include "export/html/viewer_code.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kBase64Block = 3 * 16384;  // bytes encoded per write

// Text as HTML shows it literally: in an element or in a quoted attribute.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A number for the settings' JSON: a float's digits, or false when not finite.
bool numberText(double value, std::string& text) {
    if (!std::isfinite(value))
        return false;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.9g", value);
    text = digits;
    return true;
}

bool settingsJson(const HtmlPageInput& input, std::string& json, std::string* reason) {
    std::string fps;
    if (!numberText(input.framesPerSecond, fps)) {
        *reason = "the frame rate is not a finite number";
        return false;
    }
    if (input.lookAt.empty()) {
        *reason = "the page has no camera look-at point";
        return false;
    }
    json = "{\"width\":" + std::to_string(input.width) + ",\"height\":" +
           std::to_string(input.height) + ",\"fps\":" + fps + ",\"firstFrame\":" +
           std::to_string(input.firstFrame) + ",\"antialias\":" +
           (input.antialias ? "true" : "false") + ",\"lookAt\":[";
    for (size_t i = 0; i < input.lookAt.size(); ++i) {
        const PageLookAt& point = input.lookAt[i];
        std::string x, y, z;
        if (!numberText(point.x, x) || !numberText(point.y, y) || !numberText(point.z, z)) {
            *reason = "the camera's look-at point at frame " + std::to_string(point.frame) +
                      " is not finite";
            return false;
        }
        json += (i ? ",[" : "[") + std::to_string(point.frame) + "," + x + "," + y + "," + z + "]";
    }
    json += "]}";
    return true;
}

class PageWriter {
public:
    PageWriter(std::FILE* target, std::string* failure) : file(target), reason(failure) {}

    bool put(const std::string& text) { return put(text.data(), text.size()); }

    bool put(const char* text) { return put(text, std::strlen(text)); }

    bool put(const char* data, size_t size) { return writeAll(file, data, size, reason); }

    bool putBase64(const std::string& bytes) {
        std::string digits;
        digits.reserve(kBase64Block / 3 * 4);
        for (size_t at = 0; at < bytes.size(); at += kBase64Block) {
            const size_t end = std::min(bytes.size(), at + kBase64Block);
            digits.clear();
            for (size_t i = at; i < end; i += 3) {
                const size_t left = end - i;
                const unsigned a = static_cast<unsigned char>(bytes[i]);
                const unsigned b = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
                const unsigned c = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
                const unsigned word = (a << 16) | (b << 8) | c;
                digits += kBase64Digits[(word >> 18) & 63];
                digits += kBase64Digits[(word >> 12) & 63];
                digits += left > 1 ? kBase64Digits[(word >> 6) & 63] : '=';
                digits += left > 2 ? kBase64Digits[word & 63] : '=';
            }
            if (!put(digits))
                return false;
        }
        return true;
    }

private:
    std::FILE* file;
    std::string* reason;
};

std::string pageHead(const HtmlPageInput& input) {
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"" + escaped(input.generator) + "\">\n"
           "<title>" + escaped(input.title) + "</title>\n<style>\n" + kViewerStyles +
           "</style>\n</head>\n<body>\n"
           "<div id=\"view\"></div>\n"
           "<div id=\"bar\">\n"
           "<button id=\"home\" type=\"button\" title=\"the file's camera (Home)\">Camera</button>\n"
           "<div id=\"player\" hidden>\n"
           "<button id=\"play\" type=\"button\" title=\"play or pause (Space)\">Play</button>\n"
           "<input id=\"frame\" type=\"range\" step=\"1\" aria-label=\"frame\">\n"
           "<span id=\"frame-number\"></span>\n"
           "</div>\n"
           "<details id=\"licence\"><summary title=\"three.js licence\">licence</summary><pre>" +
           escaped(input.three->licence) + "</pre></details>\n"
           "</div>\n"
           "<div id=\"message\" role=\"alert\" hidden></div>\n";
}

} // namespace

bool writeHtmlPage(const HtmlPageInput& input, std::FILE* file, std::string* reason) {
    std::string settings;
    if (!input.three || !input.glb) {
        *reason = "the page has no scene or no three.js";
        return false;
    }
    if (!settingsJson(input, settings, reason))
        return false;
    PageWriter page(file, reason);
    return page.put(pageHead(input)) &&
           page.put("<script id=\"page-settings\" type=\"application/json\">" + settings +
                    "</script>\n<script id=\"scene\" type=\"model/gltf-binary;base64\">") &&
           page.putBase64(*input.glb) && page.put("</script>\n<script>\n") &&
           page.put(input.three->library) && page.put("\n</script>\n<script>\n") &&
           page.put(input.three->gltfLoader) && page.put("\n</script>\n<script>\n") &&
           page.put(input.three->orbitControls) && page.put("\n</script>\n<script>\n") &&
           page.put(kViewerScript) &&
           page.put("</script>\n</body>\n</html>\n");
}
