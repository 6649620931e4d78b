#pragma once

/** Tells whether this process can show an OpenGL surface at all, before one is attached: JUCE's
    context set-up on Linux takes a reachable X display and a GLX frame-buffer configuration for
    granted and crashes the host without them. */
struct OpenGLProbe
{
    /** True when the display that JUCE's windows use answers, offers GLX with a configuration
        like the one JUCE asks for, and makes a context with it. Message thread only. */
    static bool canCreateContext();
};
