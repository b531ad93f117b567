// Whether a window can be shown at all; asked before Qt starts, since Qt aborts without a display.
#pragma once

bool DisplayAvailable();
