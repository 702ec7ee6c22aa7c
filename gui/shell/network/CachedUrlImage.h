#pragma once

#include "gui/shell/network/AsyncUrl.h"
#include "gui/shell/network/LoaderSpinner.h"
#include "gui/shell/ports/MessageBoxes.h"

#include <memory>

// An image view that loads its picture through an AsyncUrl of its own and shows a spinner
// meanwhile. The picture is scaled to cover the view, halved step by step first so that a
// large download shrinks smoothly.
class CachedUrlImage : public juce::ImageComponent, public AsyncUrl::Listener
{
public:
    // messageBoxes (may be null) reports an image that could not be loaded.
    explicit CachedUrlImage (std::shared_ptr<MessageBoxes> messageBoxes = nullptr);

    // Stops the request before anything of the view is freed.
    ~CachedUrlImage() override;

    // Starts loading unless a load is running.
    void load (const juce::URL& address);

    AsyncUrl& getRequest() noexcept { return request; }
    LoaderSpinner& getSpinner() noexcept { return spinner; }

    void resized() override;

    void asyncUrlImageLoaded (AsyncUrl& url, const juce::Image& loaded) override;
    void asyncUrlFailed (AsyncUrl& url, const juce::String& status) override;

    // The picture scaled to cover a width x height view, or an invalid image when the picture
    // or the view is empty.
    static juce::Image scaleToCover (const juce::Image& image, int width, int height);

private:
    std::shared_ptr<MessageBoxes> messageBoxes;
    juce::String text;
    LoaderSpinner spinner;
    AsyncUrl request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
