#pragma once

// Where the build put the childhelper program, as an absolute path.
inline const char* ChildHelperPath() {
    return QUORPEL_CHILD_HELPER_PATH;
}
