// The base of the built-in MIDI processors as the module tree reaches it: a control callback
// that raises a script error neither escapes the attribute setter (a host's parameter change)
// nor stops a restore from calling back the components after it; and the callback that each
// kind of event reaches, with only the processor's own timer events taken.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu::test
{

namespace
{
    /** Three controls; the callback of "Failing" raises a script error, as an API call does. */
    class ProcessorWithAFailingControl : public HardcodedScriptProcessor
    {
    public:
        explicit ProcessorWithAFailingControl (MainController* mc)
            : HardcodedScriptProcessor (mc, "WithFailingControl", nullptr)
        {
        }

        juce::Identifier getType() const override           { return "WithFailingControl"; }
        juce::String getDescription() const override        { return "a control whose callback fails"; }

        void onInit() override
        {
            using Content = ScriptingApi::Content;
            getContent().addComponentOfType<Content::ScriptSlider> ("Before", 0, 0);
            getContent().addComponentOfType<Content::ScriptSlider> ("Failing", 0, 50);
            getContent().addComponentOfType<Content::ScriptButton> ("After", 0, 100);
        }

        void onControl (ScriptComponent* component, const juce::var& value) override
        {
            called.add (component->getName().toString() + "=" + value.toString());

            if (component->getName() == juce::Identifier ("Failing"))
                throw juce::String ("the callback failed");
        }

        juce::StringArray called;
    };

    /** Writes down which callback each event reached, with the timer's offset. */
    class CallbackRecorder : public HardcodedScriptProcessor
    {
    public:
        explicit CallbackRecorder (MainController* mc)
            : HardcodedScriptProcessor (mc, "CallbackRecorder", nullptr)
        {
        }

        juce::Identifier getType() const override           { return "CallbackRecorder"; }
        juce::String getDescription() const override        { return "records its callbacks"; }

        void onNoteOn() noexcept override                   { called.add ("noteOn"); }
        void onNoteOff() noexcept override                  { called.add ("noteOff"); }
        void onController() noexcept override               { called.add ("controller"); }
        void onTimer (int offset) noexcept override         { called.add ("timer " + juce::String (offset)); }
        void onAllNotesOff() noexcept override              { called.add ("allNotesOff"); }

        juce::StringArray called;
    };
}

TEST (HardcodedScriptProcessor, AFailingControlCallbackStopsNeitherTheSetterNorTheRestore)
{
    HardcodedInstance instance ("MidiMuter");

    // In the root's MIDI chain, so that the callbacks run under the audio lock as in a plug-in.
    auto* p = new ProcessorWithAFailingControl (&instance.mc);
    instance.root->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    p->onInit();
    p->registerComponentsAsParameters();
    ASSERT_EQ (p->getNumAttributes(), 3);

    const int failing = p->getParameterIndex ("Failing");
    ASSERT_EQ (failing, 1);

    EXPECT_NO_THROW (p->setAttribute (failing, 0.5f, dispatch::dontDispatch));
    EXPECT_EQ (p->getAttribute (failing), 0.5f) << "the value is taken before its callback runs";
    EXPECT_EQ (p->called.joinIntoString (","), "Failing=0.5");

    p->setAttribute (0, 0.25f, dispatch::dontDispatch);
    p->setAttribute (2, 1.0f, dispatch::dontDispatch);
    const auto saved = p->storeAsValueTree();

    p->setAttribute (0, 0.75f, dispatch::dontDispatch);
    p->called.clear();

    EXPECT_NO_THROW (p->restoreFromValueTree (saved));
    EXPECT_EQ (p->called.joinIntoString (","), "Before=0.25,Failing=0.5,After=1.0")
        << "every component is called back in order, also those after the failing one";
    EXPECT_EQ (p->getAttribute (0), 0.25f);
}


TEST (HardcodedScriptProcessor, EachEventTypeReachesItsCallbackAndOnlyTheOwnTimerIsTaken)
{
    HardcodedInstance instance ("MidiMuter");
    auto* p = new CallbackRecorder (&instance.mc);
    instance.root->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    p->setTimerSlot (2);

    using T = KobuEvent::Type;

    struct Case { T type; int channel; const char* callback; bool ignoredAfter; };

    const Case cases[] = {
        { T::NoteOn,        1, "noteOn",      false },
        { T::NoteOff,       1, "noteOff",     false },
        { T::Controller,    1, "controller",  false },
        { T::PitchBend,     1, "controller",  false },
        { T::Aftertouch,    1, "controller",  false },
        { T::AllNotesOff,   1, "allNotesOff", false },
        { T::TimerEvent,    2, "timer 37",    true },     // this processor's slot
        { T::TimerEvent,    1, "",            false },    // another processor's timer passes on
        { T::ProgramChange, 1, "",            false },
        { T::SongPosition,  1, "",            false },
        { T::MidiStart,     1, "",            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        p->called.clear();

        KobuEvent e (c.type, (uint8_t) c.channel, 60, 100);
        e.setTimestamp (37);
        const auto after = processOne (*p, e);

        EXPECT_EQ (p->called.joinIntoString (","), c.callback);
        EXPECT_EQ (after.isIgnored(), c.ignoredAfter);
        EXPECT_EQ (after.getType(), c.type);
        EXPECT_EQ (after.getTimestamp(), 37);
    }

    // An event that arrives marked ignored is cleared before its callback sees it.
    KobuEvent ignored (T::NoteOn, 1, 60, 100);
    ignored.ignoreEvent (true);
    EXPECT_FALSE (processOne (*p, ignored).isIgnored());
}

} // namespace kobu::test
