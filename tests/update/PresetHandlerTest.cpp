// Which handler shows the framework's boxes while the editors of several instances come and go.

#include "update/PresetHandler.h"

#include <gtest/gtest.h>

namespace kobu
{
namespace
{
    /** Records the titles of the messages it was asked to show. */
    struct TitleRecorder : public PresetHandler::DialogHandler
    {
        void showMessage (const juce::String& title, const juce::String&, int) override      { titles.add (title); }
        void askYesNo (const juce::String& title, const juce::String&, int, PresetHandler::Answer a) override { titles.add (title); a (true); }
        void chooseDirectory (const juce::String& title, const juce::File&, PresetHandler::ChosenFolder c) override  { titles.add (title); c ({}); }

        juce::StringArray titles;
    };
}

TEST (PresetHandlerDialogs, TheNewestOpenEditorShowsTheBoxesAndTheOtherOneAfterItCloses)
{
    PresetHandler::setDialogHandler (nullptr);
    TitleRecorder first, second;

    PresetHandler::addDialogHandler (&first);
    PresetHandler::addDialogHandler (&second);
    PresetHandler::showMessageWindow ("to the second", "");

    PresetHandler::removeDialogHandler (&second);
    PresetHandler::showMessageWindow ("to the first", "");

    // The first editor closing while the second is open leaves the second in charge.
    PresetHandler::addDialogHandler (&second);
    PresetHandler::removeDialogHandler (&first);
    PresetHandler::showMessageWindow ("to the second again", "");

    PresetHandler::removeDialogHandler (&second);
    EXPECT_EQ (PresetHandler::getDialogHandler(), nullptr);
    PresetHandler::showMessageWindow ("to the log", "");

    EXPECT_EQ (first.titles, juce::StringArray ({ "to the first" }));
    EXPECT_EQ (second.titles, juce::StringArray ({ "to the second", "to the second again" }));
}

TEST (PresetHandlerDialogs, AddingAHandlerTwiceKeepsOneEntry)
{
    PresetHandler::setDialogHandler (nullptr);
    TitleRecorder first, second;

    PresetHandler::addDialogHandler (&first);
    PresetHandler::addDialogHandler (&second);
    PresetHandler::addDialogHandler (&first);      // moved to the top, not listed twice
    PresetHandler::removeDialogHandler (&first);

    EXPECT_EQ (PresetHandler::getDialogHandler(), &second);

    PresetHandler::setDialogHandler (&first);      // replaces every handler
    PresetHandler::removeDialogHandler (&first);
    EXPECT_EQ (PresetHandler::getDialogHandler(), nullptr);
}

} // namespace kobu
