/*
 * Gathers the look-and-feel objects that the panels' build methods assign to their controls, one
 * instance per style, so controls of the same style draw from the same object. Controls keep
 * referring to these objects after they are built, so whatever holds this struct must declare it
 * before the controls and destroy it after them. A change of interface scale reaches all the
 * styles through one call to setScale.
 */
#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelBigButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelDirectionButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGrey.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreySmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyTextSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButtonBigTypo.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButtonBig.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelRegularButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallButtonSymbol.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextLinkSymbolButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelYellowButton.h"

// The product editor's eighteen control look-and-feels, constructed in this order and shared
// by all its panels; the editor outlives every control that uses them.
struct EditorLookAndFeels
{
    LookAndFeelCustom custom;
    LookAndFeelSmallSlider smallSlider;
    LookAndFeelBigSlider bigSlider;
    LookAndFeelGreyBigSlider greyBigSlider;
    LookAndFeelMedButton medButton;
    LookAndFeelBigButton bigButton;
    LookAndFeelMedButtonBigTypo medButtonBigTypo;
    LookAndFeelGrey grey;
    LookAndFeelGreySmallSlider greySmallSlider;
    LookAndFeelGreyTextSlider greyTextSlider;
    LookAndFeelTextSlider textSlider;
    LookAndFeelNakedButton nakedButton;
    LookAndFeelNakedButtonBig nakedButtonBig;
    LookAndFeelSmallButtonSymbol smallButtonSymbol;
    LookAndFeelRegularButton regularButton;
    LookAndFeelYellowButton yellowButton;
    LookAndFeelDirectionButton directionButton;
    LookAndFeelTextLinkSymbolButton textLinkSymbolButton;

    // Only stores the factor in each object; it neither repaints nor lays anything out, so the
    // caller has to do that afterwards. A look-and-feel added as a member must also be added to
    // the list below, or its controls keep drawing at the previous scale.
    void setScale (float scale)
    {
        // The list type is spelled out because the addresses have different pointer types; each
        // converts to the shared base, which holds the scale.
        for (auto* lookAndFeel : std::initializer_list<juce::ScalableLookAndFeel*> {
                 &custom, &smallSlider, &bigSlider, &greyBigSlider, &medButton, &bigButton, &medButtonBigTypo, &grey,
                 &greySmallSlider, &greyTextSlider, &textSlider, &nakedButton, &nakedButtonBig, &smallButtonSymbol,
                 &regularButton, &yellowButton, &directionButton, &textLinkSymbolButton })
            lookAndFeel->scale = scale;
    }
};
