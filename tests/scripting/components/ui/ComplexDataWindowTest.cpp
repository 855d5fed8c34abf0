// An interface of a slider pack, a table and an audio waveform bound to the data of another
// script module, opened in a window of its own (under Xvfb): the window's screenshot matches
// its reference, and a drag on the pack changes the module's data.

#include "WrapperTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SliderPackData.h"
#include "ui/widgets/SliderPack.h"
#include "scripting/components/ui/AudioWaveformWrapper.h"
#include "scripting/components/ui/SliderPackWrapper.h"
#include "support/ReferenceImage.h"

#include <cmath>

namespace kobu::test
{

using ScriptCreatedComponentWrappers::AudioWaveformWrapper;
using ScriptCreatedComponentWrappers::SliderPackWrapper;

TEST_F (WrapperTest, ThreeComplexDataComponentsOfAScriptModuleShowInAWindowAndEditItsData)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the window";

    auto* holder = addScriptProcessor ("Holder");

    // The module's audio file: a second of a decaying tone.
    juce::AudioSampleBuffer tone (1, 44100);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * 6.0 * i / 44100.0) * std::exp (-2.0 * i / 44100.0)));

    holder->getAudioFile (0)->setFromAudioBuffer (tone, 44100.0, {});
    holder->getSliderPack (0)->setNumSliders (8);

    build ("const var P = Content.addSliderPack(\"P\", 10, 10);\n"
           "P.set(\"processorId\", \"Holder\");\nP.set(\"width\", 180);\n"
           "const var T = Content.addTable(\"T\", 200, 10);\n"
           "T.set(\"processorId\", \"Holder\");\nT.set(\"width\", 180);\nT.set(\"height\", 100);\n"
           "const var W = Content.addAudioWaveform(\"W\", 390, 10);\n"
           "W.set(\"processorId\", \"Holder\");\n");

    shown->setSize (600, 120);
    shown->addToDesktop (0);
    shown->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the window to show", [this] { return shown->isShowing() && shown->getPeer() != nullptr; }));

    auto* pack = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (pack, nullptr);
    ASSERT_EQ (pack->getComplexData(), holder->getSliderPack (0)) << "the module's pack, made when asked for";

    // A drag down the first slider to a quarter of the height from the bottom.
    const auto column = pack->getSliderBounds (0).toFloat();
    const juce::Point<float> target (column.getCentreX(), (float) pack->getHeight() * 0.75f);
    pack->mouseDown (mouseEventOn (*pack, { column.getCentreX(), 2.0f }));
    pack->mouseDrag (mouseEventOn (*pack, target));
    pack->mouseUp (mouseEventOn (*pack, target));
    EXPECT_NEAR (holder->getSliderPack (0)->getValue (0), 0.25f, 0.02f);

    auto* waveform = widgetOf<AudioWaveformWrapper> ("W", &AudioWaveformWrapper::getDisplay);
    ASSERT_NE (waveform, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the module's file in the waveform", [waveform]
    {
        auto m = waveform->getThumbnail().getMaterial();
        return m != nullptr && m->buffer.getNumSamples() == 44100 && waveform->getThumbnail().isUpToDate();
    }));

    dispatchPendingMessages();
    juce::Component::unfocusAllComponents();
    const auto screenshot = shown->createComponentSnapshot (shown->getLocalBounds());
    EXPECT_TRUE (matchesReferenceImage (screenshot, "complex-data-window.png", { 24, 0.01 }));

    shown->removeFromDesktop();
}

} // namespace kobu::test
