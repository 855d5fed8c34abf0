// A bound widget inside a plug-in: the host parameter that stands for its target, the change
// gestures the host sees while the user drags, and the delayed reset of a host-linked slider.

#include "WidgetTestHelpers.h"

#include "plugin/PluginParameters.h"
#include "support/SilentAudioProcessor.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace kobu::test
{

namespace hostParameterLinkHelpers
{
    /** A main controller that is also the plug-in's processor, as the product's is. */
    class HostLinkController : public MainController,
                               public SilentAudioProcessor
    {
    public:
        HostLinkController() : SilentAudioProcessor ("HostLinkController", true) {}
    };

    /** A host parameter of a kind (1 custom automation, 2 interface control) and data index. */
    class LinkTestParameter : public juce::AudioProcessorParameterWithID,
                              public KobuPluginParameterBase
    {
    public:
        LinkTestParameter (MainController* mc, const juce::String& id, int kindToUse, int dataIndexToUse)
            : juce::AudioProcessorParameterWithID (juce::ParameterID (id, 1), id),
              KobuPluginParameterBase (mc, 0),
              kind (kindToUse), dataIndex (dataIndexToUse)
        {
        }

        float getValue() const override                                        { return value; }
        void setValue (float v) override                                        { value = v; }
        float getDefaultValue() const override                                  { return 0.0f; }
        float getValueForText (const juce::String& t) const override            { return t.getFloatValue(); }

        int getParameterType() const override                                   { return kind; }
        juce::NormalisableRange<float> getParameterRange() const override       { return { 0.0f, 1.0f }; }
        int getDataIndex() const override                                       { return dataIndex; }
        ValueToTextConverter getValueToTextConverter() const override           { return {}; }
        juce::String getParameterName() const override                          { return getName (100); }
        juce::String getParameterGroup() const override                         { return {}; }
        float getNormalisedValue() const override                               { return value; }

    private:
        const int kind, dataIndex;
        float value = 0.0f;
    };

    /** The same parameter under another class. */
    class OtherClassTestParameter final : public LinkTestParameter
    {
    public:
        using LinkTestParameter::LinkTestParameter;
    };

    /** A host parameter that is no plug-in parameter of ours, of the same size as the test's
        (so that it is likely made where a deleted one was).
    */
    class PlainTestParameter final : public juce::AudioProcessorParameterWithID
    {
    public:
        explicit PlainTestParameter (const juce::String& id)
            : juce::AudioProcessorParameterWithID (juce::ParameterID (id, 1), id)
        {
        }

        float getValue() const override                                        { return 0.0f; }
        void setValue (float) override                                          {}
        float getDefaultValue() const override                                  { return 0.0f; }
        float getValueForText (const juce::String& t) const override            { return t.getFloatValue(); }

    private:
        [[maybe_unused]] char padding[sizeof (LinkTestParameter) > sizeof (juce::AudioProcessorParameterWithID)
                         ? sizeof (LinkTestParameter) - sizeof (juce::AudioProcessorParameterWithID) : 1] {};
    };

    /** What the host hears: gestures of every parameter, in order, and parameter-info notices. */
    struct HostRecorder : public juce::AudioProcessorParameter::Listener,
                          public juce::AudioProcessorListener
    {
        void parameterValueChanged (int, float) override                       {}

        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ((starting ? "begin " : "end ") + std::to_string (index));
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged)
                ++parameterInfoNotices;
        }

        std::vector<std::string> events;
        int parameterInfoNotices = 0;
    };
} // namespace hostParameterLinkHelpers

using hostParameterLinkHelpers::HostLinkController;
using hostParameterLinkHelpers::HostRecorder;
using hostParameterLinkHelpers::LinkTestParameter;
using hostParameterLinkHelpers::OtherClassTestParameter;
using hostParameterLinkHelpers::PlainTestParameter;

//==============================================================================
/** The interface script "Interface" (front interface) with the sliders "Knob1" (attribute 0,
    default 0.5) and "Knob2" (attribute 1), and the sine generator "Sine", in a controller that
    is the plug-in's processor. Host parameters are added by the tests.
*/
class HostParameterLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&host, "Master Chain", 64);
        host.setMainSynthChain (root.get());

        sine = new SineSynth (&host, "Sine", 8);
        root->getHandler()->add (sine, nullptr);

        interface = new JavascriptMidiProcessor (&host, "Interface");
        interface->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (interface, nullptr);
        interface->setFrontInterface (true);

        auto* content = interface->getScriptingContent();
        addControl (*content, "ScriptSlider", "Knob1", 0.5);
        addControl (*content, "ScriptSlider", "Knob2", 0.25);

        host.addListener (&recorder);
    }

    void TearDown() override
    {
        slider = nullptr;
        host.removeListener (&recorder);
        host.setParameterTree ({});
        dispatchPendingMessages();
        host.setMainSynthChain (nullptr);
        root.reset();
    }

    LinkTestParameter* addParameter (const juce::String& id, int kind, int dataIndex)
    {
        auto* p = new LinkTestParameter (&host, id, kind, dataIndex);
        host.addParameter (p);
        p->addListener (&recorder);
        return p;
    }

    /** A 200-pixel horizontal bar of 0 ... 1, bound to the attribute of the module. */
    KoSlider& makeSlider (Processor* p, int attribute, const juce::String& name)
    {
        slider = std::make_unique<KoSlider> (name);
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setRange (0.0, 1.0);
        slider->setup (p, attribute, name);
        slider->setBounds (0, 0, 200, 20);
        return *slider;
    }

    HostLinkController host;
    HostRecorder recorder;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    JavascriptMidiProcessor* interface = nullptr;
    std::unique_ptr<KoSlider> slider;
};

TEST_F (HostParameterLinkTest, TheFirstParameterOfTheTargetsKindAndIndexIsLinked)
{
    addParameter ("CustomSlot1", 1, 1);           // same index, other kind
    addParameter ("Knob1Param", 2, 0);
    auto* knob2 = addParameter ("Knob2Param", 2, 1);
    addParameter ("Knob2Again", 2, 1);            // only the first match counts

    auto& s = makeSlider (interface, 1, "Knob2");
    EXPECT_EQ (s.getConnectedParameter(), knob2);
    EXPECT_EQ (s.getConnectedHostParameter(), knob2);
    EXPECT_EQ (recorder.parameterInfoNotices, 1);

    // Binding it again to the same target links the same parameter and tells the host nothing.
    s.setup (interface, 1, "Knob2");
    EXPECT_EQ (s.getConnectedParameter(), knob2);
    EXPECT_EQ (recorder.parameterInfoNotices, 1);

    // A target without a parameter of its own drops the link.
    s.setup (interface, 2, "Nothing");
    EXPECT_EQ (s.getConnectedParameter(), nullptr);
    EXPECT_EQ (recorder.parameterInfoNotices, 1);

    // With host updates suppressed, a new link is made silently.
    s.setSuppressHostUpdate (true);
    s.setup (interface, 1, "Knob2");
    EXPECT_EQ (s.getConnectedParameter(), knob2);
    EXPECT_EQ (recorder.parameterInfoNotices, 1);
}

TEST_F (HostParameterLinkTest, AParameterTreeMadeAgainIsLookedThroughAgainWhateverTheNewParametersAre)
{
    // Each tree replaces the last one, whose parameters are deleted first: the new ones are
    // often made where the old ones were.
    enum class Made { link, otherClass, plain };
    struct Case { const char* name; Made made; int kind; bool linked; };

    const Case cases[] = { { "a plug-in parameter of the target", Made::link, 2, true },
                           { "a parameter that is none of ours", Made::plain, 0, false },
                           { "a plug-in parameter of another class", Made::otherClass, 2, true },
                           { "a plug-in parameter of another kind", Made::link, 1, false },
                           { "the first again", Made::link, 2, true },
                           { "none of ours again", Made::plain, 0, false } };

    auto& s = makeSlider (interface, 1, "Knob2");

    for (const auto& c : cases)
    {
        host.setParameterTree ({});
        juce::AudioProcessorParameter* made = nullptr;

        for (int i = 0; i < 4; ++i)
        {
            const auto id = "P" + juce::String (i);
            juce::AudioProcessorParameter* p = nullptr;

            switch (c.made)
            {
                case Made::link:       p = new LinkTestParameter (&host, id, c.kind, i); break;
                case Made::otherClass: p = new OtherClassTestParameter (&host, id, c.kind, i); break;
                case Made::plain:      p = new PlainTestParameter (id); break;
            }

            host.addParameter (p);

            if (i == 1)
                made = p;
        }

        s.setup (interface, 1, "Knob2");
        EXPECT_EQ (s.getConnectedHostParameter(), c.linked ? made : nullptr) << c.name;
    }
}

TEST_F (HostParameterLinkTest, AParameterMadeWhereAnotherWasIsCastForItsOwnClass)
{
    // One piece of storage, parameters of three classes made in it in turn.
    alignas (std::max_align_t) unsigned char storage[juce::jmax (sizeof (LinkTestParameter), sizeof (PlainTestParameter))];

    struct Case { const char* name; int made; bool ours; };

    for (const auto& c : { Case { "ours", 0, true }, Case { "none of ours", 1, false }, Case { "ours, another class", 2, true },
                           Case { "ours again", 0, true }, Case { "none of ours again", 1, false } })
    {
        juce::AudioProcessorParameter* p = nullptr;
        LinkTestParameter* link = nullptr;

        switch (c.made)
        {
            case 0:  p = link = new (storage) LinkTestParameter (&host, "P", 2, 1); break;
            case 1:  p = new (storage) PlainTestParameter ("P"); break;
            default: p = link = new (storage) OtherClassTestParameter (&host, "P", 2, 1); break;
        }

        for (int asked = 0; asked < 2; ++asked)
            EXPECT_EQ (MacroControlledObject::asPluginParameter (p), c.ours ? static_cast<KobuPluginParameterBase*> (link) : nullptr) << c.name;

        p->~AudioProcessorParameter();
    }

    EXPECT_EQ (MacroControlledObject::asPluginParameter (nullptr), nullptr);
}

TEST_F (HostParameterLinkTest, OnlyTheFrontInterfaceLinksAParameter)
{
    addParameter ("Knob1Param", 2, 0);
    addParameter ("Balance", 2, ModulatorSynth::Balance);

    // The sine is no interface at all.
    EXPECT_EQ (makeSlider (sine, ModulatorSynth::Balance, "Balance").getConnectedParameter(), nullptr);

    // An interface script that is not the front interface.
    interface->setFrontInterface (false);
    EXPECT_EQ (makeSlider (interface, 0, "Knob1").getConnectedParameter(), nullptr);

    interface->setFrontInterface (true);
    EXPECT_NE (makeSlider (interface, 0, "Knob1").getConnectedParameter(), nullptr);
}

TEST_F (HostParameterLinkTest, TheLinkedParameterKnowsWhetherAMacroDrivesTheTarget)
{
    auto* knob1 = addParameter ("Knob1Param", 2, 0);
    auto& s = makeSlider (interface, 0, "Knob1");
    ASSERT_EQ (s.getConnectedParameter(), knob1);
    EXPECT_TRUE (knob1->isFreeOfMacroControl());

    s.handleAutomationMenuResult (MacroControlledObject::ConnectToMacroOffset + 2);
    ASSERT_EQ (s.findMacroIndex(), 2);
    EXPECT_FALSE (knob1->isFreeOfMacroControl());

    s.handleAutomationMenuResult (MacroControlledObject::RemoveMacro);
    ASSERT_EQ (s.findMacroIndex(), -1);
    EXPECT_TRUE (knob1->isFreeOfMacroControl());

    // A connection made elsewhere (a macro panel, a preset) reaches the flag as well.
    root->getMacroControlData (0)->addParameter (interface, 0, "Knob1", s.getValueToTextConverter(), s.getRange(),
                                                 false, false, juce::sendNotificationSync);
    EXPECT_FALSE (knob1->isFreeOfMacroControl());
}

TEST_F (HostParameterLinkTest, ADragIsOneHostGestureAndAWheelMoveIsNone)
{
    auto* knob1 = addParameter ("Knob1Param", 2, 0);
    auto& s = makeSlider (interface, 0, "Knob1");
    ASSERT_EQ (s.getConnectedParameter(), knob1);
    const auto index = std::to_string (knob1->getParameterIndex());

    const juce::Point<float> press (100.0f, 10.0f);
    s.mouseDown (mouseEventAt (s, press));

    for (float x : { 120.0f, 140.0f, 160.0f })
        s.mouseDrag (mouseEventAt (s, { x, 10.0f }, juce::ModifierKeys::leftButtonModifier, press));

    EXPECT_TRUE (s.isInHostGesture());
    s.mouseUp (mouseEventAt (s, { 160.0f, 10.0f }, {}, press));

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin " + index, "end " + index }));
    EXPECT_FALSE (s.isInHostGesture());
    EXPECT_GT (interface->getAttribute (0), 0.7f);

    recorder.events.clear();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    s.mouseWheelMove (mouseEventAt (s, press, {}), wheel);
    EXPECT_TRUE (recorder.events.empty());

    // A widget deleted in the middle of a drag still ends the gesture it began.
    s.mouseDown (mouseEventAt (s, press));
    s.mouseDrag (mouseEventAt (s, { 120.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, press));
    slider = nullptr;
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin " + index, "end " + index }));
}

TEST_F (HostParameterLinkTest, APressOnAComboBoxIsAHostGesture)
{
    auto* knob2 = addParameter ("Knob2Param", 2, 1);
    const auto index = std::to_string (knob2->getParameterIndex());

    {
        KoComboBox box ("Knob2");
        box.addItemList ({ "One", "Two", "Three" }, 1);
        box.setup (interface, 1, "Knob2");
        box.setBounds (0, 0, 120, 24);
        ASSERT_EQ (box.getConnectedParameter(), knob2);

        box.mouseDown (mouseEventAt (box, { 5.0f, 5.0f }));
        EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin " + index }));
        box.mouseUp (mouseEventAt (box, { 5.0f, 5.0f }, {}));
        EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin " + index, "end " + index }));
    }
}

TEST_F (HostParameterLinkTest, AHostLinkedSliderResetsLaterInsideAGestureOfItsOwn)
{
    auto* knob1 = addParameter ("Knob1Param", 2, 0);
    auto& s = makeSlider (interface, 0, "Knob1");
    ASSERT_EQ (s.getConnectedParameter(), knob1);
    const auto index = std::to_string (knob1->getParameterIndex());

    interface->setAttribute (0, 0.75f, dispatch::dontDispatch);
    s.updateValue (juce::sendNotificationSync);
    ASSERT_DOUBLE_EQ (s.getValue(), 0.75);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (s.performModifierAction (mouseEventAt (s, { 5.0f, 5.0f }, left), true, true));

    // Not at once: the host sees the reset after the click.
    EXPECT_DOUBLE_EQ (s.getValue(), 0.75);
    EXPECT_TRUE (recorder.events.empty());

    ASSERT_TRUE (runMessageLoopUntil ("the slider to reset", [&] { return s.getValue() == 0.5; }));
    EXPECT_FLOAT_EQ (interface->getAttribute (0), 0.5f);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin " + index, "end " + index }));

    // A slider that is gone before the reset is due is left alone.
    recorder.events.clear();
    interface->setAttribute (0, 0.75f, dispatch::dontDispatch);
    s.updateValue (juce::sendNotificationSync);
    ASSERT_TRUE (s.performModifierAction (mouseEventAt (s, { 5.0f, 5.0f }, left), true, true));
    slider = nullptr;
    runMessageLoopFor (300);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FLOAT_EQ (interface->getAttribute (0), 0.75f);
}

} // namespace kobu::test
