#include "DisplayGLX.h"

// The X11 declarations of JUCE's windowing, to look at the display this process has.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>

bool displayOffersGLX()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    int errorBase = 0, eventBase = 0;
    return display != nullptr && glXQueryExtension (display, &errorBase, &eventBase);
}
