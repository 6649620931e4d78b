#include "HostDisplay.h"

// The X11 declarations of JUCE's windowing, to look at the display the host's windows use.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

bool hostHasDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay() != nullptr;
}
