/*
 * Shows a picture fetched by an image run of the view's own request. load() starts the spinner and
 * the run; the outcome comes back on the message thread, where the picture is scaled to cover the
 * view and set. A run that found nothing delivers an invalid picture, which empties the view.
 */
#include "gui/shell/network/CachedUrlImage.h"

CachedUrlImage::CachedUrlImage (std::shared_ptr<MessageBoxes> boxes) : messageBoxes (std::move (boxes))
{
    addChildComponent (spinner);
    // Before any run, since the request's thread reads the listener list.
    request.addListener (this);
}

CachedUrlImage::~CachedUrlImage()
{
    // The thread calls the view's progress operation on its own, and an outcome on its way would
    // reach the view: both end here, before the view's parts go.
    request.stop();
}

void CachedUrlImage::load (const juce::URL& address)
{
    if (request.isFetching())
        return;

    spinner.start();
    request.fetchImage (address);
}

void CachedUrlImage::resized()
{
    spinner.setBounds ((getWidth() - 40) / 2, (getHeight() - 40) / 2, 40, 40);
}

juce::Image CachedUrlImage::scaleToCover (const juce::Image& image, int width, int height)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0 || width <= 0 || height <= 0)
        return {};

    const double iw = image.getWidth(), ih = image.getHeight();
    const double imageRatio = iw / ih, viewRatio = (double) width / (double) height;

    double k = 1.0;

    // A picture wider in proportion than the view is matched by height, a narrower one by width,
    // and the other side overhangs: 400 x 200 in a 100 x 100 view gives k = 0.5 and 200 x 100.
    if (imageRatio > viewRatio)
        k = (double) height / ih;
    else if (imageRatio != viewRatio)
        k = (double) width / iw;

    const int w = (int) (iw * k + 0.5), h = (int) (ih * k + 0.5);

    if (w <= 0 || h <= 0)
        return {};

    auto scaled = image;

    // 1000 x 1000 for 100 x 100 goes through 500 and 250 to 125, then straight to 100. Stopping at
    // 1 pixel keeps a halved side from reaching 0.
    while ((scaled.getWidth() > 2 * w || scaled.getHeight() > 2 * h) && scaled.getWidth() > 1 && scaled.getHeight() > 1)
        scaled = scaled.rescaled (scaled.getWidth() / 2, scaled.getHeight() / 2);

    return scaled.rescaled (w, h);
}

void CachedUrlImage::asyncUrlImageLoaded (AsyncUrl& url, const juce::Image& loaded)
{
    if (&url != &request)
        return;

    spinner.stop();
    setImagePlacement (juce::RectanglePlacement::fillDestination);

    const auto shown = scaleToCover (loaded, getWidth(), getHeight());

    if (shown != getImage())
    {
        setImage (shown);
        repaint();
    }
}

void CachedUrlImage::asyncUrlFailed (AsyncUrl& url, const juce::String&)
{
    if (&url != &request)
        return;

    spinner.stop();

    if (messageBoxes != nullptr)
    {
        MessageBoxes::Box box;
        box.icon = juce::MessageBoxIconType::WarningIcon;
        box.title = "Image data not accessible";
        messageBoxes->showMessage (box);
    }
}
