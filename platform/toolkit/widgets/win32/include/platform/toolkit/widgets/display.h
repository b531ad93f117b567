#pragma once

// Windows always has a desktop to show a window on.
inline bool DisplayAvailable() {
    return true;
}
