// The framework's X11 declarations (its window system) come with its module header only when
// asked for before the first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/DisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool platform::hasDisplayConnection()
{
#if JUCE_LINUX || JUCE_BSD
    // The window system is a singleton made under a lock; in a plug-in the wrapper's message
    // thread has made it before any host call can ask.
    return juce::XWindowSystem::getInstance()->isX11Available();
#else
    return true;
#endif
}
