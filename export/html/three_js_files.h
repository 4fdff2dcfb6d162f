// The three.js r111 files a web page holds, read from Debian's libjs-three
// package (or a tree laid out as its folder) each time a page is written: the
// library, its glTF loader and orbit controls, and their licence notice.
#pragma once

#include <string>

// The Debian package whose files a page needs, named where they are missing.
constexpr const char* kThreeJsPackage = "libjs-three";

// Where the files are: the folder holding build/ and examples/, the licence, and
// what to do when one of them is missing or unusable.
struct ThreeJsLocation {
    std::string folder = "/usr/share/javascript/three";
    std::string licence = "/usr/share/doc/libjs-three/copyright";
    std::string remedy = std::string("install the Debian package ") + kThreeJsPackage;
};

// A three.js tree of the package's layout, its licence notice in LICENSE; remedy,
// when given, replaces the package's in the messages.
ThreeJsLocation threeJsTree(const std::string& folder, const std::string& remedy = "");

struct ThreeJsFiles {
    std::string library;        // build/three.min.js
    std::string gltfLoader;     // examples/js/loaders/GLTFLoader.js
    std::string orbitControls;  // examples/js/controls/OrbitControls.js
    std::string licence;        // plain text
};

// Reads every file. False, with the file that is missing, unreadable, not a
// regular file or an empty script, and the location's remedy, in error; a script
// that a page cannot hold as it is (one with "</script" in it) is refused as well.
bool readThreeJsFiles(const ThreeJsLocation& location, ThreeJsFiles& files, std::string& error);
