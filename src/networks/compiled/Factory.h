#pragma once

#include "nodegraph/dll/StaticLibraryHostFactory.h"

#include <memory>

namespace project
{

/** The product's compiled networks by id, in this order: "Chorus", "Delay", "Filter", "Gate",
    "Reverb", "Saturation", "Tone", "Width", "Wobble". "Chorus" has only its single-voice form;
    every other entry also has a polyphonic placeholder that refuses to be prepared.
*/
class Factory : public vantra::dll::StaticLibraryHostFactory
{
public:
    Factory();

    /** The ids in entry order. */
    static const juce::StringArray& getNetworkIds();
};

/** A new factory of the product's networks; the caller owns it. */
std::unique_ptr<vantra::dll::FactoryBase> createStaticNetworkFactory();

} // namespace project
