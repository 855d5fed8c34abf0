#pragma once

#include "nodegraph/dll/StaticLibraryHostFactory.h"

#include <functional>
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

/** Makes a new factory of compiled networks (the caller owns it). */
using NetworkFactoryCreator = std::function<std::unique_ptr<vantra::dll::FactoryBase>()>;

/** Installs the creator of the factory that every host of compiled networks takes when it is
    made, and that the embedded network descriptions are looked up in. The product's own
    (createStaticNetworkFactory()) is installed from the start; without a creator no compiled
    network is known. Any thread; hosts made before the call keep their factory.
*/
void setNetworkFactoryCreator (NetworkFactoryCreator creator);

/** A new factory from the installed creator; null without one. Any thread. */
std::unique_ptr<vantra::dll::FactoryBase> createNetworkFactory();

} // namespace project
