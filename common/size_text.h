// How messages write a picture's or an image's size.
#pragma once

#include <string>

// "W x H", for example "340 x 296".
std::string sizeText(long long width, long long height);
