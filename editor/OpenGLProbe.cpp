#include "editor/OpenGLProbe.h"

// The X11 declarations of JUCE's windowing, for the display connection that its windows use.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_opengl/juce_opengl.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>

namespace
{
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace
#endif

bool OpenGLProbe::canCreateContext()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    int errorBase = 0, eventBase = 0;

    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    // The configuration that JUCE asks for with the default pixel format, less the multisampling
    // that it drops when none offers it; it makes its context on the first match, a plain one if
    // the versioned request fails, as here.
    const juce::OpenGLPixelFormat format;
    const int attributes[] {
        GLX_RENDER_TYPE,      GLX_RGBA_BIT,
        GLX_DOUBLEBUFFER,     True,
        GLX_RED_SIZE,         format.redBits,
        GLX_GREEN_SIZE,       format.greenBits,
        GLX_BLUE_SIZE,        format.blueBits,
        GLX_ALPHA_SIZE,       format.alphaBits,
        GLX_DEPTH_SIZE,       format.depthBufferBits,
        GLX_STENCIL_SIZE,     format.stencilBufferBits,
        GLX_ACCUM_RED_SIZE,   format.accumulationBufferRedBits,
        GLX_ACCUM_GREEN_SIZE, format.accumulationBufferGreenBits,
        GLX_ACCUM_BLUE_SIZE,  format.accumulationBufferBlueBits,
        GLX_ACCUM_ALPHA_SIZE, format.accumulationBufferAlphaBits,
        None
    };

    auto* symbols = juce::X11Symbols::getInstance();
    int numConfigs = 0;
    auto* configs = glXChooseFBConfig (display, symbols->xDefaultScreen (display), attributes, &numConfigs);

    if (configs == nullptr)
        return false;

    // A refused context comes with an X error, and a plug-in has no error handler of its own:
    // the host's, or Xlib's default one that ends the process, would take it.
    GLXContext context = nullptr;

    if (numConfigs > 0)
    {
        auto* previousHandler = symbols->xSetErrorHandler (ignoreXError);
        context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        symbols->xSync (display, False);
        symbols->xSetErrorHandler (previousHandler);
    }

    symbols->xFree (configs);

    if (context == nullptr)
        return false;

    glXDestroyContext (display, context);
    return true;
   #else
    return true;
   #endif
}
