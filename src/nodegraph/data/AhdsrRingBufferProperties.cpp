/*
 * Feeds the display of an AHDSR envelope: it fills a ring buffer's read copy from the engine and
 * turns such a copy into a drawable outline. The registry creates the property object from the
 * ring's writer, or installFor attaches one directly. The object then fixes the ring's shape, and
 * on each read transformReadBuffer overwrites the copy's first channel with the engine's current
 * values. The static buildPath functions need no object, only nine values in the order the engine
 * lays them out.
 */
#include "nodegraph/data/AhdsrRingBufferProperties.h"
#include "nodegraph/data/FixedRingShape.h"
#include "complexdata/RingBufferPropertyObjectRegistry.h"

#include <cmath>

namespace vantra::envelope::pimpl
{

// A failed cast, or a null writer, gives a null engine, and reads then leave the copy untouched.
ahdsr_base::AhdsrRingBufferProperties::AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer,
                                                                  kobu::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (buffer),
      writer (w),
      engine (dynamic_cast<ahdsr_base*> (w))
{
}

// The writer stays null here, so installFor called with a real writer replaces an object built
// this way.
ahdsr_base::AhdsrRingBufferProperties::AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer, ahdsr_base* e)
    : PropertyObject (buffer),
      engine (e)
{
}

ahdsr_base::AhdsrRingBufferProperties::~AhdsrRingBufferProperties() = default;

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindAhdsr;
// A namespace-scope const has internal linkage by default; the extern "C" declaration above gives
// this one a plain, externally visible name.
const bool kobuRingBufferKindAhdsr = kobu::RingBufferPropertyObjectRegistry::add (ahdsr_base::displayPropertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer)
    {
        return new ahdsr_base::AhdsrRingBufferProperties (ring, writer);
    });

bool ahdsr_base::AhdsrRingBufferProperties::validateInt (const juce::Identifier& id, int& value) const
{
    return data::forceRingShape (id, value, numDisplayValues, 1);
}

void ahdsr_base::AhdsrRingBufferProperties::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* e = engine.get();

    if (e == nullptr || b.getNumChannels() == 0)
        return;

    b.setNotClear();
    // A shorter copy takes only the values that fit; samples beyond the ninth keep their content.
    const int n = juce::jmin (b.getNumSamples(), (int) numDisplayValues);
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        d[i] = sanitise (e->displayValues[i]);
}

juce::Path ahdsr_base::AhdsrRingBufferProperties::buildPath (const float* v, int numValues, juce::Rectangle<float> area,
                                                               juce::Path* sections)
{
    juce::Path p;

    // Returning here leaves the caller's sections as they were, since they are cleared only
    // further down.
    if (v == nullptr || numValues != numDisplayValues)
        return p;

    const float x0 = area.getX(), y0 = area.getY();
    const float w = area.getWidth() - 6.0f;
    const float h = area.getHeight() - 6.0f;
    const float u = 0.2f * w;

    const auto timeWidth = [u] (float ms) { return std::pow (juce::jmax (0.0f, ms) / 20000.0f, 0.2f) * u; };
    // The result is a distance from the top, so louder is smaller: 0 dB gives 0, -10 dB about 0.4
    // and -100 dB gives 1, the bottom line.
    const auto levelHeight = [] (float db) { return std::pow (juce::jlimit (0.0f, 1.0f, 1.0f - (db + 100.0f) / 100.0f), 0.4f); };

    const float xa = timeWidth (v[0]), xh = timeWidth (v[2]), xd = timeWidth (v[3]), xr = timeWidth (v[5]);
    const float pa = levelHeight (v[1]), ps = levelHeight (v[4]);

    const float yb = h + 3.0f;
    // Taking the smaller distance keeps the peak from being drawn below the sustain line.
    const float yp = juce::jmin (pa, ps) * h + 3.0f;
    const float ys = ps * h + 3.0f;
    const float sustainEnd = 0.8f * w;
    // Decay gets four times the usual width but stops where sustain ends. With w = 200, u is 40
    // and sustainEnd 160: a 20 ms attack (about 10), no hold and a 625 ms decay (20) end at 93,
    // while a 20000 ms decay would reach 173 and is cut to 160.
    const float xe = juce::jmin (sustainEnd, 3.0f + xa + xh + 4.0f * xd);

    const auto at = [x0, y0] (float x, float y) { return juce::Point<float> (x0 + x, y0 + y); };

    const juce::Point<float> start = at (3.0f, yb), peak = at (3.0f + xa, yp), holdEnd = at (3.0f + xa + xh, yp),
                             decayEnd = at (xe, ys), sustainStop = at (sustainEnd, ys), end = at (sustainEnd + xr, yb);
    // The control point sits halfway along the attack: v[6] = 0.5 gives a straight line, 0 bulges
    // towards the peak level and 1 sags to the bottom line.
    const auto attackControl = at ((xa + 6.0f) / 2.0f, (yb - yp) * v[6] + yp);
    const auto decayControl = at (3.0f + xa + xh, ys);
    const auto releaseControl = at (sustainEnd, yb);

    // This lone point draws nothing but extends the path's bounds to the top margin, so they don't
    // shrink with a lower peak.
    p.startNewSubPath (at (3.0f, 3.0f));
    p.startNewSubPath (start);
    p.quadraticTo (attackControl, peak);
    p.lineTo (holdEnd);
    p.quadraticTo (decayControl, decayEnd);
    p.lineTo (sustainStop);
    p.quadraticTo (releaseControl, end);

    if (sections != nullptr)
    {
        for (int i = 0; i < 4; ++i)
            sections[i].clear();

        // The closed areas under the outline of each section, down to the bottom line.
        const auto bottomAt = [&] (juce::Point<float> p) { return juce::Point<float> (p.x, start.y); };

        sections[0].startNewSubPath (start);
        sections[0].quadraticTo (attackControl, peak);
        sections[0].lineTo (bottomAt (peak));
        sections[0].closeSubPath();

        sections[1].startNewSubPath (bottomAt (peak));
        sections[1].lineTo (peak);
        sections[1].lineTo (holdEnd);
        sections[1].lineTo (bottomAt (holdEnd));
        sections[1].closeSubPath();

        sections[2].startNewSubPath (bottomAt (holdEnd));
        sections[2].lineTo (holdEnd);
        sections[2].quadraticTo (decayControl, decayEnd);
        sections[2].lineTo (sustainStop);
        sections[2].lineTo (bottomAt (sustainStop));
        sections[2].closeSubPath();

        // The release ends on the bottom line, so closing the path needs no extra corner.
        sections[3].startNewSubPath (bottomAt (sustainStop));
        sections[3].lineTo (sustainStop);
        sections[3].quadraticTo (releaseControl, end);
        sections[3].closeSubPath();
    }

    return p;
}

juce::Path ahdsr_base::AhdsrRingBufferProperties::buildPath (const juce::AudioSampleBuffer& b, juce::Rectangle<float> area)
{
    if (b.getNumChannels() != 1 || b.getNumSamples() != numDisplayValues)
        return {};

    return buildPath (b.getReadPointer (0), b.getNumSamples(), area);
}

void ahdsr_base::AhdsrRingBufferProperties::installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* w)
{
    buffer.requestPropertyObject (displayPropertyType);

    // The writer is held weakly and reads as null once it is gone; the null test on w keeps such
    // an object from matching a null argument.
    if (auto* current = dynamic_cast<AhdsrRingBufferProperties*> (buffer.getPropertyObject()))
        if (current->getWriter() == w && w != nullptr)
            return;

    buffer.setPropertyObject (new AhdsrRingBufferProperties (&buffer, w));
}

} // namespace vantra::envelope::pimpl
