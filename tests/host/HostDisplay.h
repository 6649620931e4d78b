#pragma once

/** Whether this process's own windows (the host's) have an X display. Apart from the tests,
    because the X11 headers' macros (None, Bool) break GoogleTest's. */
bool hostHasDisplay();
