#pragma once

// A script interface beside a global modulator container with two LFOs ("LFO1", "LFO2": the
// matrix sources 0 and 1), whose knob "Knob" is a matrix target ("Cutoff"); its "onControl"
// keeps the last value and the number of calls. The module tree renders on a thread of the
// fixture's own that the engine knows as its audio thread.

#include "ComponentTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/LfoModulator.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/components/ScriptSliderMatrixCableConnection.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

class MatrixConnectionTest : public ContentTest
{
protected:
    using Cable = vantra::routing::GlobalRoutingManager::Cable;

    void SetUp() override
    {
        ContentTest::SetUp();

        container = new GlobalModulatorContainer (&mc, "Globals", 8);
        root->getHandler()->add (container, nullptr);

        for (auto* id : { "LFO1", "LFO2" })
            container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, id, Modulation::Raw), nullptr);
    }

    /** Builds the interface: the knob at the value, aimed at "Cutoff". */
    void buildKnob (double value, const juce::String& extra = {})
    {
        setOnControl ("last = value; calls++;");
        runInit ("var last = -1; var calls = 0;\n"
                 "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
                 "knob.set(\"matrixTargetId\", \"Cutoff\");\n" + extra);

        // After the compile, which restores the stored control values.
        ASSERT_TRUE (run ("knob.setValue(" + juce::String (value) + ");").wasOk());
    }

    juce::ValueTree matrixData()        { return container->getRuntimeSource().getMatrixData(); }

    /** A row from the source to "Cutoff" with these settings. */
    juce::ValueTree addRow (int source, double intensity, int mode = 0, bool inverted = false)
    {
        auto row = MatrixIds::Helpers::addConnection (matrixData(), "Cutoff", source);
        row.setProperty (MatrixIds::Intensity, intensity, nullptr);
        row.setProperty (MatrixIds::Mode, mode, nullptr);
        row.setProperty (MatrixIds::Inverted, inverted, nullptr);
        return row;
    }

    /** The cable that the container's modulator of that id feeds. */
    Cable* cableOf (const juce::String& id)
    {
        auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
        return dynamic_cast<Cable*> (manager->getSlotBase (id, vantra::routing::GlobalRoutingManager::SlotType::Cable).get());
    }

    /** Renders blocks of the module tree on a thread that the engine knows as its audio
        thread, as a host does (prepared at 44.1 kHz with blocks of 512 samples).
    */
    void renderOnAudioThread (int numBlocks)
    {
        if (! prepared)
        {
            mc.prepareToPlay (44100.0, blockSize);
            prepared = true;
        }

        ASSERT_TRUE (audioThread.call ([this, numBlocks]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            for (int i = 0; i < numBlocks; ++i)
            {
                juce::AudioBuffer<float> out (2, blockSize);
                out.clear();
                KobuEventBuffer events;
                root->renderWithModulators (out, events);
            }

            mc.getEngineLocks().removeAudioThread (id);
        })) << "the audio thread did not finish its blocks";
    }

    /** Calls the function on the audio thread. */
    void onAudioThread (std::function<void()> f)
    {
        ASSERT_TRUE (audioThread.call ([this, &f]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);
            f();
            mc.getEngineLocks().removeAudioThread (id);
        }));
    }

    ScriptSlider::MatrixCableConnection* connection()
    {
        auto* s = slider ("Knob");
        return s != nullptr ? dynamic_cast<ScriptSlider::MatrixCableConnection*> (s->getMatrixConnection()) : nullptr;
    }

    static constexpr int blockSize = 512;

    GlobalModulatorContainer* container = nullptr;
    HostAudioThread audioThread;
    bool prepared = false;
};

} // namespace kobu::test
