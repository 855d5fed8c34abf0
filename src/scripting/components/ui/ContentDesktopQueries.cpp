/*
 * Reads the mouse, the modifier keys, the tooltip and the main display into a DesktopSnapshot and
 * hands it to Content. Each refresh() fills a new object and publishes it only when complete, so a
 * reader that still holds the previous one sees no half-written values. The timer repeats this
 * until the destructor leaves a snapshot with the display areas alone.
 */
#include "scripting/components/ui/ContentDesktopQueries.h"

namespace kobu::ScriptingApi
{

namespace
{
    /** The answers as the message thread read them. */
    struct DesktopSnapshot : public Content::InterfaceQueries
    {
        bool isCtrlDown() const override                                { return ctrlDown; }
        int getMouseButtonState() const override                        { return mouseButtons; }
        juce::String getComponentUnderMouse() const override            { return componentUnderMouse; }
        juce::String getCurrentTooltip() const override                 { return tooltip; }
        juce::Rectangle<int> getMainDisplayArea (bool totalArea) const override { return totalArea ? total : user; }

        bool ctrlDown = false;
        int mouseButtons = 0;
        juce::String componentUnderMouse, tooltip;
        juce::Rectangle<int> total, user;
    };

    // The mouse, key and text answers keep their defaults: not down, 0 and empty.
    std::shared_ptr<DesktopSnapshot> displayOnly (juce::Rectangle<int> total, juce::Rectangle<int> user)
    {
        auto snapshot = std::make_shared<DesktopSnapshot>();
        snapshot->total = total;
        snapshot->user = user;
        return snapshot;
    }
} // namespace

ContentDesktopQueries::ContentDesktopQueries()
{
    refresh();
    startTimer (33);
}

ContentDesktopQueries::~ContentDesktopQueries()
{
    // Stopped first, so that no later tick replaces the final snapshot.
    stopTimer();

    // The display stays where the last snapshot saw it; the desktop is not asked again here
    // (the last editor may go while JUCE shuts down).
    const auto last = Content::getInterfaceQueries();
    Content::setInterfaceQueries (displayOnly (last->getMainDisplayArea (true), last->getMainDisplayArea (false)));
}

void ContentDesktopQueries::refresh()
{
    auto snapshot = std::make_shared<DesktopSnapshot>();
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();

    // The Command key counts as Ctrl.
    snapshot->ctrlDown = modifiers.isCtrlDown() || modifiers.isCommandDown();
    // Left wins when both buttons are down, giving 1; right alone gives 2, and the middle button
    // alone gives 0.
    snapshot->mouseButtons = modifiers.isLeftButtonDown() ? 1 : (modifiers.isRightButtonDown() ? 2 : 0);

    auto& desktop = juce::Desktop::getInstance();
    auto source = desktop.getMainMouseSource();

    if (auto* under = source.getComponentUnderMouse())
    {
        snapshot->componentUnderMouse = under->getComponentID();

        // A touch leaves the tooltip empty.
        if (! source.isTouch())
            if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
                snapshot->tooltip = client->getTooltip();
    }

    // Without a primary display both areas stay empty rectangles.
    if (auto* display = desktop.getDisplays().getPrimaryDisplay())
    {
        snapshot->total = display->totalArea;
        snapshot->user = display->userArea;
    }

    Content::setInterfaceQueries (std::move (snapshot));
}

} // namespace kobu::ScriptingApi
