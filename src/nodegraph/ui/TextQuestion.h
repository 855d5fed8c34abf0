#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantra
{

/** Asks the user for a text without a modal loop: an alert window with a text field whose
    buttons answer later on the message thread (a cancelled window answers false and the
    empty text). Tests and hosts without windows replace the asking with setHandler().

    @code
    TextQuestion::ask ("Slot", "Enter the name of the new slot", {}, [safe] (bool answered, juce::String name)
    {
        if (answered && safe != nullptr)
            safe->connectTo (name);
    });
    @endcode
*/
struct TextQuestion
{
    using Answer = std::function<void (bool answered, juce::String text)>;
    using Handler = std::function<void (const juce::String& title, const juce::String& message,
                                        const juce::String& proposal, Answer onAnswer)>;

    /** Asks through the handler, or with the alert window when none is set. */
    static void ask (const juce::String& title, const juce::String& message, const juce::String& proposal, Answer onAnswer);

    /** The alert window with a text field holding the proposal (no modal loop). */
    static void askWithAlertWindow (const juce::String& title, const juce::String& message,
                                    const juce::String& proposal, Answer onAnswer);

    /** Replaces the asking; an empty function goes back to the alert window. Message thread. */
    static void setHandler (Handler newHandler);
};

} // namespace vantra
