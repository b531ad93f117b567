// Whether a window can be shown at all; asked before the backend starts, since some abort
// without a display.
#pragma once

bool DisplayAvailable();
