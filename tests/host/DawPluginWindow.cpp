/*
 * Puts a VST2 and a VST3 host's plug-in window behind one interface, each object owning the
 * plug-in it loads. Opening happens in the constructors, and a failure still yields an object: its
 * container is 0 and its loop returns false at once, so callers check the container first.
 */
#include "tests/host/DawPluginWindow.h"

#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/Vst2DawWindow.h"

namespace
{
class Vst2PluginWindow : public DawPluginWindow
{
public:
    Vst2PluginWindow()
    {
        if (plugin.effect() == nullptr)
            return;

        plugin.resume (48000.0, 256);
        window = std::make_unique<Vst2DawWindow> (plugin, juce::Point<int> (0, 0), 40);
    }

    unsigned long container() const override { return window != nullptr ? window->getContainer() : 0; }

    bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds) override
    {
        return window != nullptr && window->runUntil (condition, timeoutMilliseconds);
    }

    void setShown (bool shown) override
    {
        if (window != nullptr)
            window->setShown (shown);
    }

private:
    rawvst2::Host plugin;
    // Declared after the plug-in it was built on, so it is destroyed first.
    std::unique_ptr<Vst2DawWindow> window;
};

class Vst3PluginWindow : public DawPluginWindow
{
public:
    // The editor is asked for only once the plug-in has loaded.
    Vst3PluginWindow() { opened = plugin.isLoaded() && plugin.openEditor ({ 0, 0 }); }
    ~Vst3PluginWindow() override { plugin.closeEditor(); }

    unsigned long container() const override { return opened ? plugin.getContainer() : 0; }

    bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds) override
    {
        return opened && plugin.runUntil (condition, timeoutMilliseconds);
    }

    void setShown (bool shown) override { plugin.setContainerShown (shown); }

    int getLoopCallbacksForThePlugin() const override { return plugin.getLoopCallbacks(); }

private:
    rawvst3::Plugin plugin;
    bool opened = false;
};
} // namespace

void DawPluginWindow::runFor (int milliseconds)
{
    // The condition does not come true, so an open window's loop turns for the whole time; without
    // an editor this returns at once.
    runUntil ([] { return false; }, milliseconds);
}

std::unique_ptr<DawPluginWindow> DawPluginWindow::openVst2()
{
    return std::make_unique<Vst2PluginWindow>();
}

std::unique_ptr<DawPluginWindow> DawPluginWindow::openVst3()
{
    return std::make_unique<Vst3PluginWindow>();
}
