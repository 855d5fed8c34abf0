#pragma once

// A parameter source with settable values, as a node's component is one: the editors inside it
// read these values (every range 0 to 1).

#include "nodegraph/ParameterSourceObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra::editor_tests
{

struct TestParameterSource : public juce::Component,
                             public ParameterSourceObject
{
    juce::ValueTree getValueTree() const override               { return {}; }
    juce::UndoManager* getUndoManager() const override          { return nullptr; }
    PrepareSpecs getCurrentSpecs() const override               { return {}; }
    double getParameterValue (int index) const override         { return values[index]; }
    ParameterRange getParameterRange (int) const override       { return {}; }

    double values[4] {};
};

} // namespace vantra::editor_tests
