#pragma once

#include "core/modules/Processor.h"
#include "frontend/controller/ControlledObject.h"
#include "ui/css/ShadowRenderer.h"
#include "update/PooledUIUpdater.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kobu
{

class WavetableSound;

/** The tables of one wavetable sound as a stack of waveforms seen from the front.

    Each displayed table becomes one horizontal path; successive paths are moved by a fixed
    displacement and sheared by the isometric factor, and the whole stack is stretched to fill
    the content area. The table being played is drawn on top, thicker and brighter, with its
    neighbours fading in around it; the other tables can be rendered once into an image.

    The component polls its display function at every tick of the pooled UI updater: a new
    sound rebuilds the paths, a new rounded table index repaints. Paths are rebuilt on every
    resize and sound change, never on a property change alone. Message thread.
*/
class WaterfallComponent : public juce::Component,
                           public PooledUIUpdater::SimpleTimer,
                           public ControlledObject,
                           public juce::FileDragAndDropTarget
{
public:
    class Panel;

    /** The sound shown (declared here only: drawing code needs no module headers). */
    using SoundPtr = juce::ReferenceCountedObjectPtr<WavetableSound>;

    /** The framework's shared component colour ids. */
    enum ColourIds : int
    {
        backgroundColour = (int) 0xff123532u,
        activeTableColour = (int) 0xff123533u,
        tableColour = (int) 0xff123534u,
        frameColour = (int) 0xff123535u,
        textColour = (int) 0xff123536u
    };

    /** What the component polls: the unreversed table position and the sound shown. */
    struct DisplayData
    {
        float position = 0.0f;
        SoundPtr sound;
    };

    /** The shading record ("AlphaData"). */
    struct AlphaData
    {
        juce::Range<float> smoothRange { 0.0f, 1.0f };
        float neighbourGlow = 0.0f;
        float fillGain = 0.0f;
        float fillGainCenter = 0.0f;
        float decay3D = 0.9f;
        float peakGain = 1.0f;
        float activeGlowRadius = 0.0f;
        juce::Colour activeGlowColour { 0x00000000 };
        juce::Colour highlightColour { 0x00000000 };
        bool prerenderBackground = true;
        int numHighlights = 0;

        /** The record written as the "AlphaData" object; colours as signed 32-bit ARGB. */
        juce::var toVar() const;

        /** A record read from a value; anything but an object gives the defaults. */
        static AlphaData fromVar (const juce::var& v);
    };

    /** The points of the area in which one table's path was drawn: top-left, top-right,
        centre-left, centre-right, bottom-left, bottom-right.
    */
    using TableBox = std::array<juce::Point<float>, 6>;

    /** The two drawing operations, which a look-and-feel may replace. */
    struct LookAndFeelMethods
    {
        LookAndFeelMethods();
        virtual ~LookAndFeelMethods() = default;
        virtual void drawWavetableBackground (juce::Graphics& g, WaterfallComponent& wc, bool isEmpty);
        virtual void drawWavetablePath (juce::Graphics& g, WaterfallComponent& wc, const juce::Path& p,
                                        int tableIndex, bool isStereo, int currentTableIndex, int numTables);

        /** The glow of the active table: one drop-shadow layer (white, radius 10 until the
            "AlphaData" record's glow colour and radius replace them at each drawing), whose
            blurred mask is kept until the path, the stroke or the radius change.
        */
        simple_css::ShadowRenderer glow { false };
    };

    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
    };

    WaterfallComponent (MainController* mc, Processor* synth, SoundPtr initialSound);
    ~WaterfallComponent() override;

    //==============================================================================
    /** Builds the paths and boxes of the sound's tables for the current size. */
    void rebuildPaths();

    void paint (juce::Graphics& g) override;
    void resized() override                                     { rebuildPaths(); }
    void timerCallback() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    /** The smoothstep intensity of a neighbour k of the current table among numPaths. */
    float getNeighbourIntensity (int tableIndex, int numPaths) const;

    /** Whether the c-th table of a direct pass over n tables is highlighted. At most n
        tables are highlighted: more highlights than tables would space them 0 apart.
    */
    bool isHighlightedInPass (int drawnSoFar, int numTables) const;

    void setAlphaData (const AlphaData& newData);
    const AlphaData& getAlphaData() const noexcept              { return alphaData; }

    std::function<DisplayData()> displayFunction;

    juce::Point<float> displacement { 4.0f, -8.0f };
    float isometricFactor = 0.5f;
    float gainGamma = 1.0f;
    std::array<float, 2> lineThickness { 2.0f, 1.0f };
    float margin = 5.0f;
    int numDisplayTables = 16;
    float downsamplingFactor = 2.0f;

    const juce::Array<juce::Path>& getPaths() const noexcept   { return paths; }
    const juce::Array<TableBox>& getBoxes() const noexcept      { return boxes; }
    const juce::Array<int>& getDrawnIndexes() const noexcept    { return drawnIndexes; }
    const juce::Image& getBackgroundImage() const noexcept      { return backgroundImage; }
    int getCurrentIndex() const noexcept                        { return currentIndex; }
    bool isStereo() const noexcept                              { return stereo; }
    bool isRenderingBackground() const noexcept                 { return renderingBackground; }
    bool isHighlighted() const noexcept                         { return highlighted; }
    bool isDrawingNeighbour() const noexcept                    { return drawingNeighbour; }
    WavetableSound* getSound() const noexcept                   { return sound.get(); }

    /** The drawing methods in use: the look-and-feel's when it implements them, else the
        component's own default ones.
    */
    LookAndFeelMethods& getMethods();

private:

    /** Sets a flag for the duration of one rendering call, also when drawing throws. */
    struct ScopedFlag
    {
        ScopedFlag (bool& f, bool v) : flag (f), old (f)    { flag = v; }
        ~ScopedFlag()                                       { flag = old; }
        bool& flag;
        const bool old;
    };

    AlphaData alphaData;
    juce::Array<int> drawnIndexes;
    juce::Image backgroundImage;
    bool renderingBackground = false;
    juce::WeakReference<Processor> processor;
    bool highlighted = false;
    SoundPtr sound;
    int currentIndex = -1;
    bool stereo = false;
    bool drawingNeighbour = false;
    juce::AudioFormatManager formatManager;
    juce::Array<juce::Path> paths;
    juce::Array<TableBox> boxes;
    DefaultLookAndFeel defaultLaf;

    JUCE_DECLARE_NON_COPYABLE (WaterfallComponent)
};

} // namespace kobu
