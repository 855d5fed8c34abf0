#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class PresetBrowser;
class PresetBrowserLookAndFeelMethods;

/** The base of every child of the preset browser (columns, list models, search bar, tag list,
    labels, modal window): a weak reference to the owning browser, through which the child
    reaches the browser's options, columns, modal window and look-and-feel.
*/
class PresetBrowserChildComponentBase
{
public:
    explicit PresetBrowserChildComponentBase (PresetBrowser* browser);
    virtual ~PresetBrowserChildComponentBase() = default;

    /** Applies the browser's options and look-and-feel again. */
    virtual void updateLook() = 0;

    /** The browser, or null when it is gone (or there never was one). */
    PresetBrowser* getPresetBrowser() const noexcept;

    /** The browser's preset-browser look-and-feel: its current look-and-feel when that
        implements the drawing methods, else the browser's own default. Null without browser.
    */
    PresetBrowserLookAndFeelMethods* getPresetBrowserLookAndFeel() const;

protected:
    juce::Component::SafePointer<juce::Component> browser;
};

} // namespace kobu
