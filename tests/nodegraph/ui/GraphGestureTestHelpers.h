#pragma once

// What the tests of the graph's connection gestures and container parameters share: a
// recorder of the message boxes, a scripted answer to text questions and mouse events.

#include "nodegraph/ui/TextQuestion.h"
#include "update/PresetHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

namespace vantra::gesturetest
{

/** Records every message box while it lives (and answers questions with yes). */
struct RecordedMessages : public kobu::PresetHandler::DialogHandler
{
    struct Message
    {
        juce::String title, text;
        int iconType = -1;
    };

    RecordedMessages()                                      { kobu::PresetHandler::addDialogHandler (this); }
    ~RecordedMessages() override                            { kobu::PresetHandler::removeDialogHandler (this); }

    void showMessage (const juce::String& title, const juce::String& text, int iconType) override
    {
        messages.push_back ({ title, text, iconType });
    }

    void askYesNo (const juce::String& title, const juce::String& text, int iconType, kobu::PresetHandler::Answer onAnswer) override
    {
        questions.push_back ({ title, text, iconType });

        if (onAnswer)
            onAnswer (answerYes);
    }

    void chooseDirectory (const juce::String&, const juce::File&, kobu::PresetHandler::ChosenFolder onChosen) override
    {
        if (onChosen)
            onChosen ({});
    }

    juce::StringArray getTitles() const
    {
        juce::StringArray titles;

        for (const auto& m : messages)
            titles.add (m.title);

        return titles;
    }

    std::vector<Message> messages, questions;
    bool answerYes = true;
};

/** Answers the text questions from a list (an empty entry cancels) and records them. */
struct ScriptedTextAnswers
{
    explicit ScriptedTextAnswers (juce::StringArray answersToGive)
        : answers (std::move (answersToGive))
    {
        TextQuestion::setHandler ([this] (const juce::String& title, const juce::String& message,
                                          const juce::String& proposal, TextQuestion::Answer onAnswer)
        {
            asked.push_back ({ title, message, proposal });
            const auto answer = answers.isEmpty() ? juce::String() : answers[0];

            if (! answers.isEmpty())
                answers.remove (0);

            onAnswer (answer.isNotEmpty(), answer);
        });
    }

    ~ScriptedTextAnswers()                                  { TextQuestion::setHandler ({}); }

    struct Question
    {
        juce::String title, message, proposal;
    };

    juce::StringArray answers;
    std::vector<Question> asked;
};

/** A mouse event on the component at its centre with the modifiers. */
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods, int numClicks = 1)
{
    const auto position = c.getLocalBounds().getCentre().toFloat();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(),
                             position, juce::Time::getCurrentTime(), numClicks, false);
}

} // namespace vantra::gesturetest
