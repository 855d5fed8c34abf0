// A sampler that joins a synth group with another voice amount than the group's: the group asks
// the user whether to match it, on the message thread too, and adds the sampler only on OK,
// whether the answer comes at once or later.

#include "SamplerModuleTestHelpers.h"

#include "core/synth/ModulatorSynthGroup.h"
#include "update/PresetHandler.h"

#include <gtest/gtest.h>

namespace kobu::test::sampler
{

namespace
{
    /** Records the questions and answers each one as told: at once, or when answerLater() is
        called.
    */
    struct QuestionDialogs : public PresetHandler::DialogHandler
    {
        // The handler is set for the whole process, and the destructor leaves none behind, so only
        // one of these may exist at a time.
        QuestionDialogs()               { PresetHandler::setDialogHandler (this); }
        ~QuestionDialogs() override     { PresetHandler::setDialogHandler (nullptr); }

        void showMessage (const juce::String& title, const juce::String&, int) override  { messages.add (title); }

        void askYesNo (const juce::String& title, const juce::String& text, int, PresetHandler::Answer onAnswer) override
        {
            titles.add (title);
            texts.add (text);

            if (answersAtOnce)
                onAnswer (answer);
            else
                pending = std::move (onAnswer);
        }

        // Answers at once with an empty folder, as if nothing was chosen, so a caller is not left
        // waiting.
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override  { onChosen ({}); }

        void answerLater (bool ok)
        {
            // The callback is moved out and the member cleared before the call, so that a question
            // asked from within the answer can store its own callback, and a second answerLater()
            // fails instead of answering twice.
            auto f = std::move (pending);
            pending = nullptr;
            ASSERT_TRUE (f != nullptr) << "no question waits";
            f (ok);
        }

        bool answersAtOnce = true;
        // Used only when answersAtOnce is set; a later answer is the argument of answerLater().
        bool answer = true;
        juce::StringArray titles, texts, messages;
        PresetHandler::Answer pending;
    };

    // The attribute index under which the tests read back the voice amount given to the
    // constructor.
    constexpr int voiceAmount = 6;
} // namespace

class SamplerInSynthGroupTest : public SamplerModuleFixture
{
protected:
    void SetUp() override
    {
        SamplerModuleFixture::SetUp();
        group = std::make_unique<ModulatorSynthGroup> (&mc, "Group", 64);
    }

    void TearDown() override
    {
        // The group was built on the fixture's controller, so it has to go before the base class
        // tears down.
        group.reset();
        SamplerModuleFixture::TearDown();
    }

    std::unique_ptr<ModulatorSynthGroup> group;
};

TEST_F (SamplerInSynthGroupTest, TheMessageThreadAsksAboutAnotherVoiceAmountAndAddsOnlyOnOk)
{
    struct Case
    {
        const char* name;
        bool atOnce;
        bool ok;
    };

    const Case cases[] = {
        { "OK at once", true, true },
        { "Cancel at once", true, false },
        { "OK later", false, true },
        { "Cancel later", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

        // A fresh group for each case starts with no child synths and deletes what the previous
        // case added.
        group = std::make_unique<ModulatorSynthGroup> (&mc, "Group", 64);
        QuestionDialogs dialogs;
        dialogs.answersAtOnce = c.atOnce;
        dialogs.answer = c.ok;

        // 8 voices against the group's 64 is what raises the question.
        auto added = std::make_unique<ModulatorSampler> (&mc, "Sampler", 8);
        ASSERT_EQ ((int) added->getAttribute (voiceAmount), 8);
        // Tells whether the sampler still exists once the test has given up ownership; the raw
        // pointer below serves for comparing identity after the release.
        const juce::WeakReference<Processor> weak (added.get());
        auto* raw = added.get();

        group->getHandler()->add (raw, nullptr);

        ASSERT_EQ (dialogs.titles, juce::StringArray ("Different Voice Amount detected"));
        EXPECT_EQ (dialogs.texts[0], "StreamingSamplers that are added to a SynthGroup must have the same voice number as the SynthGroup\n"
                                     " Press OK to resize the voice amount.");

        if (c.atOnce)
        {
            // Answered within the add: on Cancel the caller keeps the sampler.
            if (c.ok)
                added.release();
        }
        else
        {
            // The group holds the sampler until the answer comes.
            added.release();
            // While the question is open the sampler is alive but not yet a child of the group.
            EXPECT_EQ (group->getNumChildSynths(), 0);
            EXPECT_NE (weak.get(), nullptr);
            dialogs.answerLater (c.ok);
        }

        // Lets work that was posted to the message thread run before the outcome is read.
        dispatchPendingMessages();

        if (c.ok)
        {
            ASSERT_EQ (group->getNumChildSynths(), 1);
            // This 6 is a child index and has nothing to do with the attribute index above, which
            // happens to have the same value.
            EXPECT_EQ (group->getChildProcessor (6), raw);
            EXPECT_EQ ((int) raw->getAttribute (voiceAmount), 64);
        }
        else
        {
            EXPECT_EQ (group->getNumChildSynths(), 0);

            if (c.atOnce)
            {
                // After a refusal at once the sampler still belongs to the unique_ptr and keeps
                // its 8 voices; it is deleted at the end of this pass.
                EXPECT_EQ ((int) added->getAttribute (voiceAmount), 8);
            }
            else
            {
                EXPECT_EQ (weak.get(), nullptr) << "a refused sampler that the group held is deleted";
            }
        }
    }
}

TEST_F (SamplerInSynthGroupTest, ASamplerWithTheGroupsVoiceAmountIsAddedWithoutAQuestion)
{
    QuestionDialogs dialogs;
    // No unique_ptr is needed: the amounts are equal, so the group takes the sampler over within
    // the add.
    auto* s = new ModulatorSampler (&mc, "Sampler", 64);
    group->getHandler()->add (s, nullptr);

    EXPECT_TRUE (dialogs.titles.isEmpty());
    EXPECT_EQ (group->getNumChildSynths(), 1);
}

} // namespace kobu::test::sampler
