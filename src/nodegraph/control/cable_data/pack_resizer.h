#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "update/PooledUIUpdater.h"

#include <atomic>

namespace vantra::control
{

/** "control.pack_resizer": sets the number of sliders of the slider pack that its data slot
    selects from "NumSliders" (rounded to the nearest integer, halves to the even neighbour,
    then held to 1 ... 128). It sends nothing and takes no part in processing.

    A resize allocates and makes the pack's holders write their stored data into the tree, so
    it runs on the message thread only: a change of "NumSliders" there resizes at once; a
    change on any other thread (the audio thread, when another node drives the parameter)
    only posts the count, and the message thread resizes at its next poll (within 30 ms).
    Posting is one atomic store and a wait-free trigger.

    The node sits in wrap::data<pack_resizer, data::dynamic::sliderpack>. A new pack from the
    holder is only stored: the node resizes when its parameter changes, nothing else.
*/
class pack_resizer : public data::base,
                     public pimpl::no_processing,
                     private kobu::LockfreeAsyncUpdater
{
public:
    static constexpr int maxNumSliders = 128;

    static const juce::Identifier& getStaticId();

    pack_resizer();
    ~pack_resizer() override;

    static juce::String getDescription()            { return "Dynamically resizes a slider pack"; }
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    template <int Index>
    void setParameter (double v) noexcept
    {
        static_assert (Index == 0, "the pack resizer has one parameter");
        setNumSliders (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list);

    /** Resizes the pack (message thread) or posts the count (any other thread). */
    void setNumSliders (double x) noexcept;

    /** The slider count that "NumSliders" x asks for; -1 for a value that is no number. */
    static int getNumSlidersFor (double x) noexcept;

    /** True while a posted count waits for the message thread. */
    bool isResizePending() const noexcept           { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override;
    void resize (int numSliders);

    std::atomic<int> postedCount { 0 };
    juce::Thread::ThreadID messageThread = nullptr;
};

} // namespace vantra::control
