#pragma once

#include "complexdata/ui/KobuAudioThumbnail.h"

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

    Subclasses place their areas from their data (updateRanges()) and give the sample rate.
    Message thread only.
*/
class AudioDisplayComponent : public juce::Component,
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

            bool isLeftEdge() const noexcept                    { return edgeType == leftEdge; }

            /** Through LookAndFeelMethods when the look-and-feel has them, else as JUCE paints it. */
            void paint (juce::Graphics& g) override;

            const Edge edgeType;
        };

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

        bool areEdgesLimited() const noexcept                { return constrained; }
        juce::Range<int> getLeftEdgeLimit() const noexcept   { return { leftEdgeMin, leftEdgeMax }; }
        juce::Range<int> getRightEdgeLimit() const noexcept  { return { rightEdgeMin, rightEdgeMax }; }

        AreaEdge& getLeftEdge() noexcept                     { return *leftEdge; }
        AreaEdge& getRightEdge() noexcept                    { return *rightEdge; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Keeps the bounds at least 16 wide, inside the parent and inside the edge limits. */
        void limitBounds();

        const int areaType;

    private:
        AudioDisplayComponent& display;
        juce::Range<int> sampleRange;
        std::unique_ptr<AreaEdge> leftEdge, rightEdge;
        bool constrained = false;
        int leftEdgeMin = 0, leftEdgeMax = 0, rightEdgeMin = 0, rightEdgeMax = 0;
        bool leftEdgeActive = false;
        int widthAtPress = 0;

        JUCE_DECLARE_NON_COPYABLE (SampleArea)
    };

    AudioDisplayComponent();
    ~AudioDisplayComponent() override;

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

    SampleArea* addArea (int areaType);
    SampleArea* getSampleArea (int index) const noexcept     { return areas[index]; }
    int getNumAreas() const noexcept                         { return areas.size(); }

    void addAreaListener (Listener* l)                       { listeners.addIfNotAlreadyThere (l); }
    void removeAreaListener (Listener* l)                    { listeners.removeAllInstancesOf (l); }

    KobuAudioThumbnail& getThumbnail() noexcept              { return thumbnail; }

    float getSampleUnderMouse() const noexcept               { return sampleUnderMouse; }

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    void areaDragEnded (SampleArea& area);

    KobuAudioThumbnail thumbnail;
    juce::OwnedArray<SampleArea> areas;
    juce::Array<Listener*> listeners;
    float sampleUnderMouse = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (AudioDisplayComponent)
};

} // namespace kobu
