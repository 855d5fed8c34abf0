// What the audio thread writes into complex data while other threads only read it: a ring
// buffer's blocks and clears beside nodes that describe the ring, a filter source's
// announcement beside the filter graph reading the list of sources, and a slider pack's values
// read and set beside its editor. Readers share the data lock, so none of it may be dropped
// beside them. Run under ThreadSanitizer in the stress leg.

#include "complexdata/ExternalData.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "support/ReadersBeside.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kobu
{

namespace complexdata_readers_beside
{
    struct Attempt
    {
        std::function<void()> readBeside;
        std::function<bool (int)> isLost;
        std::shared_ptr<void> fixture;
    };

    Attempt ringAttempt (std::function<bool (SimpleRingBuffer&, int)> isLost)
    {
        auto ring = std::make_shared<SimpleRingBuffer::Ptr> (new SimpleRingBuffer());
        auto* r = ring->get();
        r->setRingBufferSize (1, 1024);

        // The readers describe the ring as a display-buffer node does when it binds it.
        return { [r] { juce::ignoreUnused (brel::ExternalData (r)); },
                 [r, isLost] (int round) { return isLost (*r, round); }, ring };
    }

    Attempt ringBlock()
    {
        return ringAttempt ([] (SimpleRingBuffer& ring, int)
        {
            const auto before = ring.getWriteIndex();
            float samples[8] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
            const float* channels[] = { samples };
            ring.write (channels, 1, 8);
            return ring.getWriteIndex() == before;
        });
    }

    Attempt ringConstant()
    {
        return ringAttempt ([] (SimpleRingBuffer& ring, int)
        {
            const auto before = ring.getWriteIndex();
            ring.writeConstant (0.25, 8);
            return ring.getWriteIndex() == before;
        });
    }

    Attempt ringClear()
    {
        return ringAttempt ([] (SimpleRingBuffer& ring, int)
        {
            ring.writeConstant (0.25, 8);
            ring.clear();
            return ! ring.isCleared() || ring.getNumAvailable() != 0;
        });
    }

    struct GainSource : public FilterDataObject::Broadcaster
    {
        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d.coefficients = juce::IIRCoefficients (1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
            d.numStages = 1;
            return true;
        }
    };

    Attempt filterAnnouncement()
    {
        struct Fixture
        {
            Fixture()
            {
                first.attachToData (data.get());
                second.attachToData (data.get());
            }

            ~Fixture()
            {
                second.detachFromData (data.get());
                first.detachFromData (data.get());
            }

            FilterDataObject::Ptr data { new FilterDataObject() };
            GainSource first, second;
        };

        auto f = std::make_shared<Fixture>();
        auto* data = f->data.get();

        // The readers are the filter graph, which reads how many curves there are.
        return { [data] { juce::ignoreUnused (data->getNumFilters()); }, [f] (int round)
        {
            auto& source = round % 2 == 0 ? f->first : f->second;
            source.sendCoefficientUpdateMessage (f->data.get());
            return f->data->getLastDisplayIndex() != (float) (round % 2);
        }, f };
    }

    // The readers are a pack's editor and a script, which read the sliders while the audio
    // thread (an LFO's steps, a harmonic filter's bands and mix) reads and writes them.
    Attempt packAttempt (std::function<bool (SliderPackData&, int)> isLost)
    {
        auto pack = std::make_shared<SliderPackData::Ptr> (new SliderPackData());
        auto* p = pack->get();
        p->setNumSliders (8);

        return { [p] { juce::ignoreUnused (p->getValue (3)); },
                 [p, isLost] (int round) { return isLost (*p, round); }, pack };
    }

    Attempt packCount()
    {
        return packAttempt ([] (SliderPackData& pack, int)
        {
            int n = 0;
            return ! pack.tryGetNumSliders (n) || n != 8;
        });
    }

    Attempt packValue()
    {
        return packAttempt ([] (SliderPackData& pack, int round)
        {
            float v = -1.0f;
            return ! pack.tryGetValue (round % 8, v) || v < 0.0f;
        });
    }

    Attempt packSet()
    {
        return packAttempt ([] (SliderPackData& pack, int round)
        {
            const float v = (float) (round % 4) * 0.25f;
            return ! pack.trySetValue (round % 8, v, juce::dontSendNotification) || pack.getValue (round % 8) != v;
        });
    }
} // namespace complexdata_readers_beside

TEST (ComplexDataReadersStress, NoWriteClearOrAnnouncementIsDroppedBesideReaders)
{
    using namespace complexdata_readers_beside;

    const struct { const char* what; Attempt (*make)(); } cases[] = {
        { "a block written into a ring", ringBlock },
        { "a constant written into a ring", ringConstant },
        { "a clear of a ring", ringClear },
        { "a filter source's announcement", filterAnnouncement },
        { "a slider count read without waiting", packCount },
        { "a slider value read without waiting", packValue },
        { "a slider value set without waiting", packSet },
    };

    for (const auto& c : cases)
    {
        auto attempt = c.make();
        test::ReadersBeside readers (attempt.readBeside);

        const auto losses = readers.countLosses (attempt.isLost, 200000, 200000);
        ASSERT_TRUE (losses.readersRan) << c.what << ": the readers did not run";
        EXPECT_EQ (losses.numLost, 0) << c.what << ": " << losses;
    }
}

} // namespace kobu
