#include "nodegraph/data/OscillatorDisplayProvider.h"

#include <array>
#include <cmath>

namespace kobu
{

namespace
{
    const std::array<float, OscillatorDisplayProvider::sineTableSize>& getSineTable()
    {
        static const auto table = []
        {
            std::array<float, OscillatorDisplayProvider::sineTableSize> t {};

            for (int k = 0; k < (int) t.size(); ++k)
                t[(size_t) k] = std::sin ((float) k * 3.1415927f / 1024.0f);

            return t;
        }();

        return table;
    }

    double frac (double x) noexcept     { return x - (double) (int64_t) x; }

    /** The band-limiting correction at the edge of a saw or square (dt: one step's share). */
    double edge (double x, double dt) noexcept
    {
        if (x < dt)
        {
            const double y = x / dt - 1.0;
            return -y * y;
        }

        if (x > 1.0 - dt)
        {
            const double y = (x - 1.0) / dt + 1.0;
            return y * y;
        }

        return 0.0;
    }
} // namespace

//==============================================================================
float OscillatorDisplayProvider::OscillatorPhase::advance() noexcept
{
    const double u0 = position;
    position = u0 + speed * step;

    const double p = frac ((u0 + offset) / (double) sineTableSize);

    double t = 4.0 * p;

    if (t >= 3.0)
        t -= 4.0;
    else if (t > 1.0)
        t = 2.0 - t;

    const double dt = step / (double) sineTableSize;

    auto ramp = [dt] (double x)
    {
        if (x < dt)
        {
            const double y = x / dt - 1.0;
            return -y * y * y / 3.0;
        }

        if (x > 1.0 - dt)
        {
            const double y = (x - 1.0) / dt + 1.0;
            return y * y * y / 3.0;
        }

        return 0.0;
    };

    const double a = frac (p + 0.25), b = frac (p + 0.75);
    return (float) (t + 4.0 * dt * (ramp (a) - ramp (b)));
}

//==============================================================================
OscillatorDisplayProvider::OscillatorDisplayObject::OscillatorDisplayObject (SimpleRingBuffer* buffer, OscillatorDisplayProvider* p)
    : PropertyObject (buffer), provider (p)
{
}

bool OscillatorDisplayProvider::OscillatorDisplayObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == juce::Identifier ("BufferLength"))
        value = displayLength;
    else if (id == juce::Identifier ("NumChannels"))
        value = 1;

    return false;
}

void OscillatorDisplayProvider::OscillatorDisplayObject::fillReadBuffer (juce::AudioSampleBuffer& b)
{
    if (auto* p = provider.get())
        p->fillDisplay (b);
}

//==============================================================================
OscillatorDisplayProvider::OscillatorDisplayProvider() = default;

OscillatorDisplayProvider::~OscillatorDisplayProvider()
{
    masterReference.clear();
}

juce::StringArray OscillatorDisplayProvider::getModeNames()
{
    return { "Sine", "Saw", "Triangle", "Square", "Noise" };
}

void OscillatorDisplayProvider::requestPropertyType (SimpleRingBuffer& buffer)
{
    buffer.setRequestedPropertyType (propertyType);

    if (buffer.getPropertyObject() == nullptr || buffer.getPropertyObject()->getClassIndex() != propertyType)
        buffer.setPropertyObject (new OscillatorDisplayObject (&buffer, this));
}

void OscillatorDisplayProvider::fillDisplay (juce::AudioSampleBuffer& b)
{
    if (b.getNumChannels() < 1 || b.getNumSamples() < displayLength)
        return;

    OscillatorPhase local = phase;
    local.step = 8.0;       // displayLength steps of 8 cover one cycle

    const auto& table = getSineTable();
    const double dt = 8.0 / (double) sineTableSize;
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < displayLength; ++i)
    {
        const double p = frac ((local.position + local.offset) / (double) sineTableSize);
        double sample = 0.0;
        bool moves = true;

        switch (mode)
        {
            case Mode::Sine:
            {
                const double x = local.position + local.offset;
                const auto i0 = (int64_t) x;
                const double f = x - (double) i0;
                sample = f * table[(size_t) ((i0 + 1) & (sineTableSize - 1))] + (1.0 - f) * table[(size_t) (i0 & (sineTableSize - 1))];
                break;
            }
            case Mode::Saw:         sample = (2.0 * p - 1.0) - edge (p, dt); break;
            case Mode::Triangle:    sample = local.advance(); moves = false; break;
            case Mode::Square:      sample = (p < 0.5 ? 1.0 : -1.0) + edge (p, dt) - edge (frac (p + 0.5), dt); break;
            case Mode::Noise:       sample = 2.0 * (double) random.nextFloat() - 1.0; moves = false; break;
            case Mode::numModes:
            default:                moves = false; break;
        }

        d[i] = (float) sample;

        if (moves)
            local.position += local.speed * 8.0;
    }
}

} // namespace kobu
