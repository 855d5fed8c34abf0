#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "update/ui/DummyProfiledComponent.h"

namespace kobu
{

/** The base of the waveform views with draggable ranges: a thumbnail that fills the
    component, and sample areas above it whose left and right edges the user drags.

    Positions convert between samples and pixels over the N samples of the shown material in
    a width W: a sample s lies at x = W * min (1, s / (N - 1)) rounded to the nearest pixel;
    a pixel x shows the sample (int) (x / W * N). Areas are laid out from their sample ranges
    (refreshSampleAreaBounds()); a drag of an edge sets the range from the pixels when it
    ends and tells the listeners. An area is never narrower than 16 pixels, never leaves the
    display, and keeps within its edge limits when it is constrained.

    An area may sit inside another one (a loop inside the played range): it is a child of
    that area, placed relative to it, and its samples are still counted over the whole
    display. An enabled area's edges take the mouse; a disabled one still shows its range,
    fainter. The area's type chooses its colour: 0 white (a played range), 1 0xff5e892f (a
    sample-start modulation), 2 0xff59a2b1 (a loop), 3 0xffcfc75c (a loop crossfade, drawn as
    its fade curve), any other transparent. Areas and the ruler are drawn through the
    drawing methods of the thumbnail's look-and-feel (KobuAudioThumbnail::getMethods()): the
    thumbnail's own KobuAudioThumbnail::DefaultLookAndFeel until an owner gives the thumbnail
    another; the edges draw themselves (EdgeLookAndFeel). The display
    shows a playback position as a ruler over its areas (0 to 1 across the material), its
    background in bgColourId (filled when the display is opaque) and, when asked, two
    horizontal guide lines at a quarter and three quarters of its height.

    The display is a complex-data editor: subclasses that show a data object follow it (see
    ComplexDataEditorComponent); others simply show no object.

    Subclasses place their areas from their data (updateRanges()) and give the sample rate.
    Message thread only.
*/
class AudioDisplayComponent : public ComplexDataEditorComponent,
                              public dummy::DummyProfiledComponent,
                              public juce::SettableTooltipClient
{
public:
    class SampleArea;

    /** Told when the user has dragged an area to a new sample range. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The index of the area in the display (-1 when it is not found). */
        virtual void rangeChanged (AudioDisplayComponent* display, int areaIndex) = 0;
    };

    /** One range of samples with two draggable edges. */
    class SampleArea : public juce::Component
    {
    public:
        /** An edge: resizes its area and shows its sample position as its tooltip. */
        struct AreaEdge : public juce::ResizableEdgeComponent,
                          public juce::SettableTooltipClient
        {
            /** A look-and-feel that draws an edge knowing which edge it is: JUCE's own
                resizer-bar call is not given the component.
            */
            class LookAndFeelMethods
            {
            public:
                virtual ~LookAndFeelMethods() = default;

                virtual void drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int w, int h,
                                                              bool isVertical, bool isMouseOver, bool isMouseDragging) = 0;
            };

            AreaEdge (juce::Component* area, Edge edge)
                : juce::ResizableEdgeComponent (area, nullptr, edge), edgeType (edge) {}

            /** Every edge is this wide, at its border of the area. */
            static constexpr int width = 8;

            bool isLeftEdge() const noexcept                    { return edgeType == leftEdge; }

            /** Through LookAndFeelMethods when the look-and-feel has them, else as JUCE paints it. */
            void paint (juce::Graphics& g) override;

            const Edge edgeType;
        };

        /** How an area's edges are drawn: while dragged, 0x4cffffff with a line of 0xb2ffffff
            along the area's border; hovered, the area's colour at alpha 0x33; else nothing.
        */
        struct EdgeLookAndFeel : public juce::LookAndFeel_V3,
                                 public AreaEdge::LookAndFeelMethods
        {
            explicit EdgeLookAndFeel (SampleArea& a) : area (a) {}

            // The bar's own drawing without the component stays JUCE's.
            using juce::LookAndFeel_V3::drawStretchableLayoutResizerBar;

            void drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int w, int h,
                                                  bool isVertical, bool isMouseOver, bool isMouseDragging) override;

            SampleArea& area;
        };

        /** The colour of an area of the type (see the class description). */
        static juce::Colour getColourForType (int areaType) noexcept;

        SampleArea (int areaType, AudioDisplayComponent& owner);
        ~SampleArea() override;

        juce::Range<int> getSampleRange() const noexcept     { return sampleRange; }
        void setSampleRange (juce::Range<int> r) noexcept    { sampleRange = r; }

        /** Limits the left edge to leftMin ... leftMax and the right edge to rightMin ...
            rightMax (pixels); off when not constrained.
        */
        void setEdgeLimits (bool shouldBeConstrained, int leftMin, int leftMax, int rightMin, int rightMax);

        /** Limits the edges to the allowed sample ranges of the two properties they edit (a
            loop start and a loop end, say), as pixel positions in the area's parent. Two empty
            ranges switch the limits off (the stored limits stay), as does a display that shows
            fewer than two samples, where no sample has a position.
        */
        void setEdgeLimits (juce::Range<int> leftEdgeSamples, juce::Range<int> rightEdgeSamples);

        /** Enabled, the edges take the mouse and the area is drawn as the active one; disabled
            (after construction), the range is still drawn, fainter.
        */
        void setAreaEnabled (bool shouldBeEnabled);
        bool isAreaEnabled() const noexcept                  { return areaEnabled; }

        bool areEdgesLimited() const noexcept                { return constrained; }
        juce::Range<int> getLeftEdgeLimit() const noexcept   { return { leftEdgeMin, leftEdgeMax }; }
        juce::Range<int> getRightEdgeLimit() const noexcept  { return { rightEdgeMin, rightEdgeMax }; }

        AreaEdge& getLeftEdge() noexcept                     { return *leftEdge; }
        AreaEdge& getRightEdge() noexcept                    { return *rightEdge; }

        /** Shows only the edges that may be dragged (a reversed sound drags its other end). */
        void setEdgesVisible (bool leftVisible, bool rightVisible);

        /** The colour of the area's type. */
        juce::Colour getAreaColour() const noexcept          { return getColourForType (areaType); }

        /** The fade curve of an area of type 3: rising to the right, or falling, bent by the
            gamma (limited to 0.125 ... 16; 1 draws a straight line).
        */
        void setGamma (float newGamma);
        void setFalling (bool shouldBeFalling);
        float getGamma() const noexcept                      { return gamma; }
        bool isFalling() const noexcept                      { return falling; }

        /** The closed fade curve of an area of type 3 in its own pixels. */
        juce::Path createFadePath() const;

        /** Whether the last press or release came from the left edge. */
        bool isLeftEdgeActive() const noexcept               { return leftEdgeActive; }

        /** The area that holds this one, or null for an area directly on the display. */
        SampleArea* getParentArea() const noexcept           { return parentArea; }

        /** The left edge's x in the display's pixels. */
        int getXInDisplay() const;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Keeps the bounds at least 16 wide, inside the parent and inside the edge limits. */
        void limitBounds();

        const int areaType;

    private:
        friend class AudioDisplayComponent;

        AudioDisplayComponent& display;
        SampleArea* parentArea = nullptr;
        float gamma = 1.0f;
        bool falling = false;
        juce::Range<int> sampleRange;
        EdgeLookAndFeel edgeLookAndFeel { *this };
        std::unique_ptr<AreaEdge> leftEdge, rightEdge;
        bool constrained = false, areaEnabled = false;
        int leftEdgeMin = 0, leftEdgeMax = 0, rightEdgeMin = 0, rightEdgeMax = 0;
        bool leftEdgeActive = false;
        int widthAtPress = 0;

        JUCE_DECLARE_NON_COPYABLE (SampleArea)
    };

    enum ColourIds
    {
        bgColourId = 0x1009000,     ///< the display's background
        textColourId = 0x1009001    ///< white at alpha 0x80
    };

    AudioDisplayComponent();

    /** For a display that follows its object through a listener of the object's kind. */
    explicit AudioDisplayComponent (Registration r);
    ~AudioDisplayComponent() override;

    /** The playback position, 0 to 1 across the first area (the played range); 0 or below
        draws none.
    */
    void setPlaybackPosition (double normalisedPosition);
    double getPlaybackPosition() const noexcept              { return playbackPosition; }

    /** The x of the playback ruler, or -1 when no position is shown. */
    int getPlaybackRulerX() const noexcept;

    /** Places the areas from the subclass's data; calls refreshSampleAreaBounds(). */
    virtual void updateRanges (SampleArea* areaToSkip) = 0;

    /** The sample rate of the shown material (0 or less when there is none). */
    virtual double getSampleRate() const = 0;

    /** Lays every area except the one given out from its sample range. */
    void refreshSampleAreaBounds (SampleArea* areaToSkip);

    /** The number of samples shown (those of the thumbnail's material). */
    int getNumSamplesShown() const;

    int getXForSample (int sample) const;
    int getSampleForX (int x) const;

    /** A new area on the display, or inside another area of it. */
    SampleArea* addArea (int areaType, SampleArea* parentArea = nullptr);
    SampleArea* getSampleArea (int index) const noexcept     { return areas[index]; }
    int getNumAreas() const noexcept                         { return areas.size(); }

    void addAreaListener (Listener* l)                       { listeners.addIfNotAlreadyThere (l); }
    void removeAreaListener (Listener* l)                    { listeners.removeAllInstancesOf (l); }

    KobuAudioThumbnail& getThumbnail() noexcept              { return thumbnail; }

    float getSampleUnderMouse() const noexcept               { return sampleUnderMouse; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    void areaDragEnded (SampleArea& area);

    KobuAudioThumbnail thumbnail;
    juce::OwnedArray<SampleArea> areas;
    juce::Array<Listener*> listeners;
    float sampleUnderMouse = 0.0f;
    double playbackPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE (AudioDisplayComponent)
};

} // namespace kobu
