#pragma once

// A module tree for the modulation-matrix editors: the container "Globals" with the sources
// "LFO", "Env" and "Vel" (see GlobalModulationTestHelpers.h), and a sine generator with two
// matrix targets, "Cutoff" (a gain modulator) and "Pitch". Connections reach the editors
// through queued listeners: deliver() hands them over.

#include "../../modules/generators/GlobalModulationTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "modules/modulators/MatrixModulator.h"
#include "support/MessageLoop.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::test
{

class MatrixEditorTest : public GlobalModulationTest
{
protected:
    void SetUp() override
    {
        GlobalModulationTest::SetUp();
        container = addContainer();
        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
        addTo (sine->getGainChain(), new MatrixModulator (&mc, "Cutoff", 8, Modulation::Gain));
        addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Pitch", 8, Modulation::Pitch));
        deliver();
    }

    juce::ValueTree data() const                    { return container->getMatrixConnectionData(); }
    juce::UndoManager& undo()                       { return *mc.getControlUndoManager(); }

    /** A connection as the matrix helpers append it, then the given properties. */
    juce::ValueTree connect (const juce::String& target, int source, int mode = 0, double intensity = 0.5)
    {
        auto c = MatrixIds::Helpers::addConnection (data(), target, source);
        c.setProperty (MatrixIds::Mode, mode, nullptr);
        c.setProperty (MatrixIds::Intensity, intensity, nullptr);
        return c;
    }

    static void deliver()                           { dispatchPendingMessages(); }

    static juce::StringArray classesOf (juce::Component& c)
    {
        juce::StringArray names;

        for (const auto& s : simple_css::getClassSelectorsFromComponent (&c))
            names.add (s.name);

        return names;
    }

    GlobalModulatorContainer* container = nullptr;
    SineSynth* sine = nullptr;
};

/** A CSS root that hosts a matrix editor in tests, with a sheet of its own. */
struct MatrixRoot : public juce::Component,
                    public simple_css::CSSRootComponent
{
    explicit MatrixRoot (const juce::String& css = {})
    {
        if (css.isNotEmpty())
            setStyleSheets (css);
    }

    void resized() override
    {
        for (auto* c : getChildren())
            c->setBounds (getLocalBounds());
    }
};

} // namespace kobu::test
