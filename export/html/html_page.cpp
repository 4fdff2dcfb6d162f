// The page's text in order: head and styles, the controls, the licence notice,
// the settings, the .glb in base64, three.js, then the viewer's script.
#include "export/html/html_page.h"

#include "common/write_all.h"
#include "export/html/viewer_code.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <streambuf>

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

bool settingsJson(const HtmlPageInput& input, std::string& json, std::string& error) {
    std::string fps;
    if (!numberText(input.framesPerSecond, fps)) {
        error = "the frame rate is not a finite number";
        return false;
    }
    if (input.lookAt.empty()) {
        error = "the page has no camera look-at point";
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
            error = "the camera's look-at point at frame " + std::to_string(point.frame) +
                    " is not finite";
            return false;
        }
        json += (i ? ",[" : "[") + std::to_string(point.frame) + "," + x + "," + y + "," + z + "]";
    }
    json += "]}";
    return true;
}

// Writes text to the page's file, keeping the first failure's reason.
class PageWriter {
public:
    PageWriter(std::FILE* target, std::string& failure) : file(target), error(failure) {}

    bool put(const std::string& text) { return put(text.data(), text.size()); }

    bool put(const char* text) { return put(text, std::strlen(text)); }

    bool put(const char* data, size_t size) { return writeAll(file, data, size, error); }

private:
    std::FILE* file;
    std::string& error;
};

// Encodes what is written to it as base64 into the page, a block at a time, so
// that the .glb never sits in memory a second time.
class Base64Buffer : public std::streambuf {
public:
    explicit Base64Buffer(PageWriter& target) : page(target) { pending.reserve(kBase64Block); }

    // Writes the last bytes, padded with '=' to a group of four digits.
    bool finish() { return failed ? false : encode(true); }

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        for (std::streamsize done = 0; done < size;) {
            const size_t room = kBase64Block - pending.size();
            const size_t part = std::min(room, size_t(size - done));
            pending.append(data + done, part);
            done += std::streamsize(part);
            if (pending.size() == kBase64Block && !encode(false))
                return done;
        }
        return size;
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    // Encodes the pending bytes: whole groups of three, or at the end all of them.
    bool encode(bool last) {
        const size_t whole = last ? pending.size() : pending.size() / 3 * 3;
        digits.clear();
        for (size_t i = 0; i < whole; i += 3) {
            const size_t left = whole - i;
            const unsigned a = static_cast<unsigned char>(pending[i]);
            const unsigned b = left > 1 ? static_cast<unsigned char>(pending[i + 1]) : 0;
            const unsigned c = left > 2 ? static_cast<unsigned char>(pending[i + 2]) : 0;
            const unsigned word = (a << 16) | (b << 8) | c;
            digits += kBase64Digits[(word >> 18) & 63];
            digits += kBase64Digits[(word >> 12) & 63];
            digits += left > 1 ? kBase64Digits[(word >> 6) & 63] : '=';
            digits += left > 2 ? kBase64Digits[word & 63] : '=';
        }
        pending.erase(0, whole);
        failed = !page.put(digits);
        return !failed;
    }

    PageWriter& page;
    std::string pending, digits;
    bool failed = false;
};

// The .glb's base64 into the page, from the input's writer.
bool putGlb(PageWriter& page, const HtmlPageInput& input, std::string& error) {
    Base64Buffer buffer(page);
    std::ostream stream(&buffer);
    std::string failure;
    if (!input.writeGlb(stream, failure)) {
        if (!failure.empty())
            error = failure;
        return false;
    }
    return stream.good() && buffer.finish();
}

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

bool writeHtmlPage(const HtmlPageInput& input, std::FILE* file, std::string& error) {
    std::string settings;
    if (!input.three || !input.writeGlb) {
        error = "the page has no scene or no three.js";
        return false;
    }
    if (!settingsJson(input, settings, error))
        return false;
    PageWriter page(file, error);
    return page.put(pageHead(input)) &&
           page.put("<script id=\"page-settings\" type=\"application/json\">" + settings +
                    "</script>\n<script id=\"scene\" type=\"model/gltf-binary;base64\">") &&
           putGlb(page, input, error) && page.put("</script>\n<script>\n") &&
           page.put(input.three->library) && page.put("\n</script>\n<script>\n") &&
           page.put(input.three->gltfLoader) && page.put("\n</script>\n<script>\n") &&
           page.put(input.three->orbitControls) && page.put("\n</script>\n<script>\n") &&
           page.put(kViewerScript) &&
           page.put("</script>\n</body>\n</html>\n");
}
