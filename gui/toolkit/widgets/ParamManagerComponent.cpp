/*
 * Stores a widget's binding, keeping the index at -1 without a parameter.
 */
#include "gui/toolkit/widgets/ParamManagerComponent.h"

void ParamManagerComponent::init (Parameter* parameterToBind, int index)
{
    parameter = parameterToBind;
    parameterIndex = parameterToBind != nullptr ? index : -1;
}
