/*
 * Moves the running CSS transitions forward on a timer and requests the repaints that make them
 * visible. Each tick turns the time since the last one into a step per item, which first uses up
 * the delay and then adds to the progress.
 */
#include "ui/css/Animator.h"

namespace kobu::simple_css
{

Animator::Animator()
    : lastTimeMs (juce::Time::getMillisecondCounterHiRes())
{
    startTimer (timerIntervalMs);
}

Animator::~Animator()
{
    items.clear();
    stopTimer();
}

void Animator::timerCallback()
{
    advance (juce::Time::getMillisecondCounterHiRes());
}

void Animator::advance (double nowMs)
{
    const auto elapsedSeconds = (nowMs - lastTimeMs) * 0.001;

    for (int i = 0; i < items.size();)
    {
        auto* item = items.getUnchecked (i);
        auto* component = item->target.component.get();

        if (component == nullptr)
        {
            // The next item slides into this index, so i stays as it is.
            items.remove (i);
            continue;
        }

        const auto duration = item->transition.duration > 0.0 ? item->transition.duration : 1.0;
        // Steps are fractions of the duration: 15 ms of a 0.3 s transition is 0.05.
        const auto step = elapsedSeconds / duration;

        if (item->delayRemaining > 0.0)
        {
            item->delayRemaining -= step;

            if (item->delayRemaining > 0.0)
            {
                ++i;
                continue;
            }
        }

        item->progress += step;

        if (item->progress > 1.0 || item->progress < 0.0)
        {
            item->progress = juce::jlimit (0.0, 1.0, item->progress);
            component->repaint();
            items.remove (i);
            continue;
        }

        const auto area = item->target.area;

        if (area.getWidth() > 0 && area.getHeight() > 0)
        {
            // An area outside the component needs no repaint, but its item still progresses.
            const auto visible = area.getIntersection (component->getLocalBounds());

            if (! visible.isEmpty())
                component->repaint (visible);
        }
        else
        {
            component->repaint();
        }

        ++i;
    }

    lastTimeMs = nowMs;
}

} // namespace kobu::simple_css
