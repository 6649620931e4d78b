#pragma once

/** Whether the display that JUCE's windows use answers and offers GLX. Apart from the tests,
    because the X11 headers' macros (None, Bool) break GoogleTest's. */
bool displayOffersGLX();
