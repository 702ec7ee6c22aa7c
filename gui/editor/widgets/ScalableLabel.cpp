/*
 * Gives a label a new scale, setting dirty before the layout call.
 */
#include "gui/editor/widgets/ScalableLabel.h"

void ScalableLabel::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    dirty = true;
    resized();
}
