// The viewer's script and styles, built into the program from viewer.js and
// viewer.css beside this header.
#pragma once

extern const char kViewerScript[];
extern const char kViewerStyles[];
