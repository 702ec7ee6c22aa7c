/*
 * Both setScale and resized raise the dirty flag, which stays up until checkAndClearDirty is asked
 * to clear it.
 */
#include "gui/editor/widgets/ScalableComp.h"

void ScalableComp::setScale (float newScale, bool force)
{
    if (newScale == scale && ! force)
        return;

    scale = newScale;
    // Set here too, since a subclass may override resized without calling the base.
    dirty = true;
    resized();
}

void ScalableComp::setScale (float newScale)
{
    setScale (newScale, false);
}

bool ScalableComp::checkAndClearDirty (bool clear)
{
    const bool wasDirty = dirty;

    if (clear)
        dirty = false;

    return wasDirty;
}

void ScalableComp::resized()
{
    dirty = true;
}
