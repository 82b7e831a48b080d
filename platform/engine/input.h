#pragma once
// Input of the current frame, as the front end delivered it: the back key and typed text. Presses
// are routed by the world's hit test and reach buttons as clicks; they are not polled.

#include <string>

namespace engine {

class Input {
public:
    static bool BackKeyDown();
    // Text typed this frame (UTF-8), for desktop keyboard play.
    static const std::string& TypedText();
};

}  // namespace engine
