// Test support: the bytes of base64 text (RFC 4648's alphabet, '=' padding);
// empty with ok false at a character outside it.
#pragma once

#include <string>

inline std::string decodeBase64(const std::string& digits, bool* ok = nullptr) {
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned word = 0;
    int bits = 0;
    if (ok)
        *ok = true;
    for (char c : digits) {
        if (c == '=')
            break;
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) {
            if (ok)
                *ok = false;
            return "";
        }
        word = (word << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((word >> bits) & 0xff);
        }
    }
    return bytes;
}
