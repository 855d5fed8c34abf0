/*
 * Builds icon paths by name. createPath() turns a documentation-style address into a slug,
 * compares it with the names in a constant table and calls the matching drawing function; an
 * unknown name gives an empty path. The drawing functions work in a square of about 100 x 100
 * units with y running down, and return filled outlines, so lines are converted to shapes by
 * stroking them first. While the program starts, a callback is installed that serves the module
 * symbols through the same lookup.
 */
#include "ui/laf/ChainBarPathFactory.h"

#include "core/modules/ProcessorIcons.h"

namespace kobu
{

namespace chainBarIcons
{
    using P = juce::Path;

    // A ring with five pins, made by the even-odd rule: the area inside the second circle is
    // covered twice and stays empty, while the pins in it are covered three times and are filled.
    // The pins reach 24 + 6 = 30 units from the centre, inside the hole's radius of 36; a pin
    // touching the ring would cut a gap into it.
    static P midi()
    {
        P p;
        p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        P hole;
        hole.addEllipse (14.0f, 14.0f, 72.0f, 72.0f);
        p.addPath (hole);
        p.setUsingNonZeroWinding (false);

        // The five pins of the socket lie on a half circle, from the left through the top to
        // the right.
        for (int i = 0; i < 5; ++i)
        {
            // With y running down, i = 0 lands at (26, 50), i = 2 at (50, 26) and i = 4 at (74,
            // 50).
            const auto angle = juce::MathConstants<float>::pi * (1.0f + 0.25f * (float) i);
            p.addEllipse (50.0f + 24.0f * std::cos (angle) - 6.0f, 50.0f + 24.0f * std::sin (angle) - 6.0f, 12.0f, 12.0f);
        }

        return p;
    }

    // Three rising bars that share the baseline at 100: 60 + 40, 30 + 70 and 0 + 100.
    static P gain()
    {
        P p;
        p.addRectangle (0.0f, 60.0f, 26.0f, 40.0f);
        p.addRectangle (37.0f, 30.0f, 26.0f, 70.0f);
        p.addRectangle (74.0f, 0.0f, 26.0f, 100.0f);
        return p;
    }

    static P offset()
    {
        P p;
        p.addTriangle (50.0f, 0.0f, 80.0f, 30.0f, 20.0f, 30.0f);
        // The shaft runs from 28 to 72, 2 units into each arrowhead, so no seam shows at the
        // joints.
        p.addRectangle (42.0f, 28.0f, 16.0f, 44.0f);
        p.addTriangle (50.0f, 100.0f, 20.0f, 70.0f, 80.0f, 70.0f);
        return p;
    }

    static P pitch()
    {
        P wave;
        wave.startNewSubPath (0.0f, 50.0f);
        // The control points at y = 0 pull the crest up to 100 / 8 = 12.5, not to the edge, which
        // leaves room for half the stroke width.
        wave.cubicTo (15.0f, 0.0f, 35.0f, 0.0f, 50.0f, 50.0f);
        wave.cubicTo (65.0f, 100.0f, 85.0f, 100.0f, 100.0f, 50.0f);

        P p;
        juce::PathStrokeType (12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, wave);
        return p;
    }

    static P fx()
    {
        P p;
        // F
        p.addRectangle (0.0f, 10.0f, 12.0f, 80.0f);
        p.addRectangle (0.0f, 10.0f, 40.0f, 12.0f);
        p.addRectangle (0.0f, 44.0f, 32.0f, 12.0f);

        // X
        P x;
        x.startNewSubPath (54.0f, 10.0f);
        x.lineTo (100.0f, 90.0f);
        x.startNewSubPath (100.0f, 10.0f);
        x.lineTo (54.0f, 90.0f);

        // The X is stroked into a path of its own because createStrokedPath() clears its target;
        // stroking into p would erase the F.
        P stroked;
        juce::PathStrokeType (12.0f).createStrokedPath (stroked, x);
        p.addPath (stroked);
        return p;
    }

    static P sampleStart()
    {
        P p;
        p.addRectangle (0.0f, 0.0f, 14.0f, 100.0f);
        p.addTriangle (30.0f, 10.0f, 100.0f, 50.0f, 30.0f, 90.0f);
        return p;
    }

    static P groupFade()
    {
        P p;
        p.addRectangle (0.0f, 0.0f, 100.0f, 10.0f);
        p.addRectangle (0.0f, 90.0f, 100.0f, 10.0f);
        // The two triangles point inwards and meet at the centre (50, 50).
        p.addTriangle (0.0f, 20.0f, 50.0f, 50.0f, 0.0f, 80.0f);
        p.addTriangle (100.0f, 20.0f, 50.0f, 50.0f, 100.0f, 80.0f);
        return p;
    }

    static P speaker()
    {
        P p;
        p.addRectangle (0.0f, 35.0f, 18.0f, 30.0f);
        p.addQuadrilateral (18.0f, 35.0f, 48.0f, 8.0f, 48.0f, 92.0f, 18.0f, 65.0f);

        P waves;
        // Angles run clockwise from the top, so 0.6 to 2.55 is centred on about a quarter turn and
        // the waves face right. The final true starts a new sub-path; without it a line would join
        // the two arcs.
        waves.addCentredArc (48.0f, 50.0f, 22.0f, 22.0f, 0.0f, 0.6f, 2.55f, true);
        waves.addCentredArc (48.0f, 50.0f, 42.0f, 42.0f, 0.0f, 0.6f, 2.55f, true);

        P stroked;
        juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, waves);
        p.addPath (stroked);
        return p;
    }

    static P fft()
    {
        P p;
        p.startNewSubPath (0.0f, 100.0f);
        p.cubicTo (20.0f, 100.0f, 22.0f, 0.0f, 32.0f, 0.0f);
        p.cubicTo (42.0f, 0.0f, 44.0f, 80.0f, 56.0f, 80.0f);
        p.cubicTo (64.0f, 80.0f, 66.0f, 40.0f, 74.0f, 40.0f);
        p.cubicTo (84.0f, 40.0f, 86.0f, 100.0f, 100.0f, 100.0f);
        // The curve starts and ends at y = 100, so closing it adds the baseline and the spectrum
        // is filled down to it.
        p.closeSubPath();
        return p;
    }

    static P stereo()
    {
        P rings;
        rings.addEllipse (0.0f, 10.0f, 60.0f, 60.0f);
        rings.addEllipse (40.0f, 10.0f, 60.0f, 60.0f);

        P p;
        // The circles overlap between x = 40 and 60; stroking them keeps both rings visible where
        // filled discs would merge.
        juce::PathStrokeType (9.0f).createStrokedPath (p, rings);
        return p;
    }

    static P cpu()
    {
        P p;
        p.addRoundedRectangle (20.0f, 20.0f, 60.0f, 60.0f, 6.0f);

        for (int i = 0; i < 4; ++i)
        {
            // The pins start at 26, 40, 54 and 68 and the last ends at 74, so the row is centred
            // on the chip's side. They stop 4 units short of the body, which spans 20 to 80.
            const auto o = 26.0f + 14.0f * (float) i;
            p.addRectangle (o, 0.0f, 6.0f, 16.0f);
            p.addRectangle (o, 84.0f, 6.0f, 16.0f);
            p.addRectangle (0.0f, o, 16.0f, 6.0f);
            p.addRectangle (84.0f, o, 16.0f, 6.0f);
        }

        return p;
    }

    static P masterEffects()
    {
        P p;

        // The bars start at 4, 30, 56 and 82; the last ends at 96, flush with the crossbar below.
        for (int i = 0; i < 4; ++i)
            p.addRectangle (4.0f + 26.0f * (float) i, 0.0f, 14.0f, 62.0f);

        p.addRectangle (4.0f, 62.0f, 92.0f, 12.0f);
        p.addRectangle (43.0f, 74.0f, 14.0f, 26.0f);
        return p;
    }

    static P script()
    {
        P braces;
        braces.startNewSubPath (24.0f, 0.0f);
        braces.cubicTo (8.0f, 0.0f, 14.0f, 44.0f, 0.0f, 50.0f);
        braces.cubicTo (14.0f, 56.0f, 8.0f, 100.0f, 24.0f, 100.0f);
        // The right brace mirrors the left about x = 50, so a change to one needs x replaced by
        // 100 - x in the other.
        braces.startNewSubPath (76.0f, 0.0f);
        braces.cubicTo (92.0f, 0.0f, 86.0f, 44.0f, 100.0f, 50.0f);
        braces.cubicTo (86.0f, 56.0f, 92.0f, 100.0f, 76.0f, 100.0f);

        P p;
        juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, braces);

        // The dots are added after the stroke, which would otherwise have cleared them.
        for (int i = 0; i < 3; ++i)
            p.addEllipse (30.0f + 16.0f * (float) i, 44.0f, 10.0f, 10.0f);

        return p;
    }

    static P polyphonicEffects()
    {
        P p;

        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                p.addEllipse (4.0f + 34.0f * (float) column, 4.0f + 34.0f * (float) row, 24.0f, 24.0f);

        return p;
    }

    static P voiceStartModulator()
    {
        P step;
        step.startNewSubPath (0.0f, 85.0f);
        step.lineTo (40.0f, 85.0f);
        step.lineTo (40.0f, 15.0f);
        step.lineTo (100.0f, 15.0f);

        P p;
        juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, step);
        // The pill sits on the riser at x = 40, and its corner radius of 8 is half its width, so
        // the ends are half circles.
        p.addRoundedRectangle (32.0f, 30.0f, 16.0f, 40.0f, 8.0f);
        return p;
    }

    static P timeVariantModulator()
    {
        P wave;
        wave.startNewSubPath (10.0f, 50.0f);
        wave.cubicTo (25.0f, 5.0f, 40.0f, 5.0f, 50.0f, 50.0f);
        wave.cubicTo (60.0f, 95.0f, 75.0f, 95.0f, 90.0f, 50.0f);

        P p;
        juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, wave);
        // The circles are centred on the wave's two end points, (10, 50) and (90, 50).
        p.addEllipse (0.0f, 40.0f, 20.0f, 20.0f);
        p.addEllipse (80.0f, 40.0f, 20.0f, 20.0f);
        return p;
    }

    static P envelope()
    {
        // The outermost points lie at 6 and 94 so that their circles of radius 6 just reach the
        // edges at 0 and 100.
        const juce::Point<float> points[] = { { 6.0f, 94.0f }, { 26.0f, 6.0f }, { 46.0f, 46.0f }, { 74.0f, 46.0f }, { 94.0f, 94.0f } };

        P line;
        line.startNewSubPath (points[0]);

        // The bound is the number of points and has to follow a change of the array; the loop for
        // the circles adapts by itself.
        for (int i = 1; i < 5; ++i)
            line.lineTo (points[i]);

        P p;
        juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, line);

        for (const auto& pt : points)
            p.addEllipse (pt.x - 6.0f, pt.y - 6.0f, 12.0f, 12.0f);

        return p;
    }

    using Maker = juce::Path (*)();

    // A literal and a plain function pointer make the table constant data, ready before any
    // start-up code runs, including the installation at the end.
    struct Entry
    {
        const char* name;
        Maker make;
    };

    // Names have to be written as getSlug() returns them, in lower case with hyphens, or they
    // never match. Two names may share a drawing, as "combined" does with "offset" and "osc" with
    // "pitch".
    static const Entry entries[] = {
        { "midi", midi },
        { "gain", gain },
        { "offset", offset },
        { "combined", offset },
        { "pitch", pitch },
        { "fx", fx },
        { "sample-start", sampleStart },
        { "group-fade", groupFade },
        { "speaker", speaker },
        { "fft", fft },
        { "stereo", stereo },
        { "osc", pitch },
        { "cpu", cpu },
        { "master-effects", masterEffects },
        { "script", script },
        { "polyphonic-effects", polyphonicEffects },
        { "voice-start-modulator", voiceStartModulator },
        { "time-variant-modulator", timeVariantModulator },
        { "envelope", envelope }
    };
}

const juce::StringArray& ChainBarPathFactory::getIconNames()
{
    // Built on the first call, in table order, and kept until the program ends, so the returned
    // reference stays valid.
    static const juce::StringArray names = []
    {
        juce::StringArray n;

        for (const auto& e : chainBarIcons::entries)
            n.add (e.name);

        return n;
    }();

    return names;
}

// Turns "/Sample Start.md" into "sample-start". One leading slash is dropped and inner slashes
// stay, so a longer path does not match a plain icon name. The extension is removed before
// lowering the case, and just in lower case: ".MD" would remain.
juce::String ChainBarPathFactory::getSlug (const juce::String& url)
{
    auto s = url.removeCharacters ("():,;?");

    if (s.startsWithChar ('/'))
        s = s.substring (1);

    return s.replace (".md", "").replaceCharacter (' ', '-').toLowerCase();
}

juce::Path ChainBarPathFactory::createPath (const juce::String& url) const
{
    const auto id = getSlug (url);
    juce::Path result;

    // iconIds lists the names for the documentation, so a factory that is asked anything
    // knows them all.
    for (const auto& e : chainBarIcons::entries)
    {
        iconIds.addIfNotAlreadyThere (e.name);

        // The loop goes on after a match so that the remaining names still reach iconIds. If a
        // name were in the table twice, the later entry would win.
        if (id == e.name)
            result = e.make();
    }

    return result;
}

//==============================================================================
// The modules' symbols come from this factory: it is made for each request and goes right
// after. Installed while the program starts; src/CMakeLists.txt names the global so that the
// linker keeps this file.
extern "C" const bool kobuProcessorIconsInstalled;
// A const at namespace scope is normally private to its source file; the extern "C" declaration
// before it gives it external linkage and an unmangled name the linker can be told about. Its
// initialiser performs the installation.
const bool kobuProcessorIconsInstalled = ProcessorIcons::install ([] (const juce::String& name)
{
    return ChainBarPathFactory().createPath (name);
});

} // namespace kobu
