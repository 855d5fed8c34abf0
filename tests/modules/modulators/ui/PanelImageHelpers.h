#pragma once

// The envelope panels painted during a note: a root chain with a sine generator whose gain
// chain holds the envelope, rendered block by block; the panel's painting is compared with
// reference images (support/ReferenceImage.h).

#include "../ModulatorTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/ui/ModulatorPanels.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::test
{

class EnvelopePanelTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        ModulatorPanels::installInterfaceCreators();
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** Renders blocks of 512 samples at 48 kHz (the first with a note-on, the block of the
        note-off when it is not -1), with the controller's clock moving on.
    */
    void play (int numBlocks, bool startNote, int noteOffBlock = -1)
    {
        juce::AudioBuffer<float> out (2, 512);

        for (int block = 0; block < numBlocks; ++block)
        {
            KobuEventBuffer events;

            if (block == 0 && startNote)
                events.addEvent (noteOn (64, 0, 1, 1, 100));

            if (block == noteOffBlock)
                events.addEvent (noteOff (64, 0, 1));

            out.clear();
            root->renderWithModulators (out, events);
            mc.advanceUptime (512.0 / 48000.0);
        }
    }

    /** The number of pixels of the image within a small distance of a colour. */
    static int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 12)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = pixels.getPixelColour (x, y);

                if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && p.getAlpha() == 0xff)
                    ++n;
            }
        }

        return n;
    }

    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
};

} // namespace kobu::test
