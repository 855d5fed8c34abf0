#include "ui/css/BezierCurve.h"

#include <cmath>

namespace kobu::simple_css
{

BezierCurve::BezierCurve (double x1, double y1, double x2, double y2) noexcept
{
    cx = 3.0 * x1;
    bx = 3.0 * (x2 - x1) - cx;
    ax = 1.0 - cx - bx;

    cy = 3.0 * y1;
    by = 3.0 * (y2 - y1) - cy;
    ay = 1.0 - cy - by;
}

double BezierCurve::operator() (double x) const noexcept
{
    double t = x;

    // Newton's method converges within a few steps for ordinary curves...
    for (int i = 0; i < 8; ++i)
    {
        const auto err = sampleX (t) - x;

        if (std::abs (err) < epsilon)
            return sampleY (t);

        const auto d = (3.0 * ax * t + 2.0 * bx) * t + cx;

        if (std::abs (d) < epsilon)
            break;

        t -= err / d;
    }

    if (x < 0.0)
        return sampleY (0.0);

    if (x > 1.0)
        return sampleY (1.0);

    // ...and bisection finds the rest. Its interval halves with every step until its ends are
    // neighbouring numbers; where x rises so steeply that even those lie further apart than the
    // tolerance (control points far outside 0...1), it would go on halving for ever, so the
    // steps are limited to more than a double's precision needs.
    double lower = 0.0, upper = 1.0;
    t = x;

    for (int i = 0; i < 128 && lower < upper; ++i)
    {
        const auto xs = sampleX (t);

        if (std::abs (xs - x) < epsilon)
            break;

        if (x > xs)
            lower = t;
        else
            upper = t;

        t = (upper - lower) * 0.5 + lower;
    }

    return sampleY (t);
}

} // namespace kobu::simple_css
