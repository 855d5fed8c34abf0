#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantra
{

/** Asks the user for a text without a modal loop, through the framework's name entry
    (kobu::NameEntryWindow): over the editor when the asking component lies in one, else in
    a window of its own. The answer comes later on the message thread: false and the empty
    text for Cancel, and for an empty field confirmed. Tests and hosts without windows replace
    the asking with setHandler().

    @code
    TextQuestion::ask ("Slot", {}, {}, [safe] (bool answered, juce::String name)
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

    /** Asks through the handler, or with the name entry when none is set (the title is the
        name entry's type name, the message its explanation).
    */
    static void ask (const juce::String& title, const juce::String& message, const juce::String& proposal, Answer onAnswer,
                     juce::Component* askingComponent = nullptr);

    /** The name entry with the field holding the proposal (no modal loop). */
    static void askWithAlertWindow (const juce::String& title, const juce::String& message,
                                    const juce::String& proposal, Answer onAnswer,
                                    juce::Component* askingComponent = nullptr);

    /** Replaces the asking; an empty function goes back to the alert window. Message thread. */
    static void setHandler (Handler newHandler);
};

} // namespace vantra
