#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/jdsp/jchorus.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/fix.h"

/** The stereo chorus of the product ("Chorus"): one chorus node over JUCE's chorus, fixed to
    two channels, with a centre delay of 7 ms.

    Parameters: 0 "Mix" (0 ... 1, default 0: dry only), 1 "Rate" (0 ... 100, kept by the host,
    not used), 2 "Depth" (default 0.276), 3 "Feedback" (-1 ... 1, default 0.304), 4 "RateTrue"
    (the modulation rate in Hz, 0 ... 100 with skew 0.30103, default 0.44558).

    It has only a single-voice form: the factory registers no polyphonic stand-in for it.
*/
namespace Chorus_impl
{

using jchorus_t = vantra::wrap::fix<2, vantra::jdsp::jchorus>;

using Chorus_t_parameter_list = vantra::parameter::list<vantra::parameter::plain<jchorus_t, 4>,    // Mix
                                                        vantra::parameter::empty,                  // Rate
                                                        vantra::parameter::plain<jchorus_t, 1>,    // Depth
                                                        vantra::parameter::plain<jchorus_t, 2>,    // Feedback
                                                        vantra::parameter::plain<jchorus_t, 3>>;   // RateTrue

using Chorus_t_ = vantra::container::chain<Chorus_t_parameter_list, jchorus_t>;

struct instance : public Chorus_t_
{
    static constexpr bool isProcessingKobuEvent()   { return false; }
    static constexpr bool hasTail()                 { return true; }

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x694d, 0x0078, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f,
        0x0000, 0x0000, 0x8000, 0x003f, 0x0000, 0x5c00, 0x0100, 0x0000, 0x5200, 0x7461,
        0x0065, 0x0000, 0x0000, 0x0000, 0xc800, 0x0442, 0xdeea, 0x9b3e, 0x9a20, 0x003e,
        0x0000, 0x5c00, 0x0200, 0x0000, 0x4400, 0x7065, 0x6874, 0x0000, 0x0000, 0x0000,
        0x0000, 0x3f80, 0x4fdf, 0x3e8d, 0x0000, 0x3f80, 0x0000, 0x0000, 0x005c, 0x0003,
        0x0000, 0x6546, 0x6465, 0x6162, 0x6b63, 0x0000, 0x0000, 0xbf80, 0x0000, 0x3f80,
        0xa5e3, 0x3e9b, 0x0000, 0x3f80, 0x0000, 0x0000, 0x005c, 0x0004, 0x0000, 0x6152,
        0x6574, 0x7254, 0x6575, 0x0000, 0x0000, 0x0000, 0x0000, 0x42c8, 0x230f, 0x3ee4,
        0x209b, 0x3e9a, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    instance()
    {
        auto& chorus = get<0>();

        getParameter<0>().connect (chorus);
        getParameter<2>().connect (chorus);
        getParameter<3>().connect (chorus);
        getParameter<4>().connect (chorus);

        auto& c = getChorus();
        c.setMix (0.0);
        c.setCentreDelay (7.0);
        c.setDepth (0.276);
        c.setFeedback (0.304);
        c.setRate (0.44558);
    }

    vantra::jdsp::jchorus& getChorus() noexcept     { return get<0>().getObject(); }
};

} // namespace Chorus_impl
