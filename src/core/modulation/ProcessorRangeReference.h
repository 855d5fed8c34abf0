#pragma once

#include "nodegraph/ranges/ParameterRange.h"

#include <juce_core/juce_core.h>

namespace kobu
{

class Processor;

//==============================================================================
/** Names a module value and the range it is shown in: what a control that displays a matrix
    connection asks its target for (the slider's modulation popup reads one per source, the
    matrix editors one per target).

    For a matrix modulator it holds the module, its "Value" attribute, its text mode and its
    input range. A control without a target gets the default: no module, index 0, no text,
    mode 0 and the range 0 ... 1.

    @code
    auto r = matrixModulator->getRangeReference();
    auto text = r.textMode;                            // "Decibel" for a "Gain0dB" target
    auto shown = r.range.range.convertFrom0to1 (0.5);   // the centre of the input range
    @endcode

    A plain record: copy it freely on the message thread; the module is held weakly.
*/
struct ProcessorRangeReference
{
    /** The module whose value is shown (null for a control without one). */
    juce::WeakReference<Processor> processor;

    /** The module's attribute index (a slider's index in its script processor). */
    int index = 0;

    /** The text mode of the value ("NormalizedPercentage", "Decibel", ...). */
    juce::String textMode;

    /** The connection mode of the row (0 scale, 1 unipolar add, 2 bipolar add). */
    int mode = 0;

    /** The range in which the value is shown, with its inversion flag. */
    vantra::ParameterRange range { juce::NormalisableRange<double> (0.0, 1.0) };

    /** Data the owner shares with the display, if any. */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> sharedData;
};

} // namespace kobu
