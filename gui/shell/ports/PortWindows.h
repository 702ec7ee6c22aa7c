#pragma once

// The windows a port opens over its editor (message boxes, file choosers). They are modal to
// that editor alone: the editor, and its dialog, take no input while one is open (ModalGuard),
// while other editors of the process and the host go on. Hiding the editor is no answer to
// them: they go off the screen and come back as they were. Message thread only.
class PortWindows
{
public:
    virtual ~PortWindows() = default;

    // Whether one is open, on the screen or withdrawn.
    virtual bool isAnyOpen() const = 0;

    // Raises the open ones and activates the topmost: the user pressed on a window they block.
    virtual void toFront() = 0;

    // Withdrawn, every open one goes off the screen, and any opened meanwhile stays off it, each
    // unanswered and as it was; no longer withdrawn, they come back. For an editor that cannot
    // be seen.
    virtual void setWithdrawn (bool withdrawn) = 0;

    // Closes every one still open, unanswered: their callbacks are not called. For an editor
    // that goes.
    virtual void closeAll() = 0;
};
