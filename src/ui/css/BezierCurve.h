#pragma once

namespace kobu::simple_css
{

/** The easing of a cubic Bézier curve from (0, 0) to (1, 1) with two control points, as CSS's
    cubic-bezier() and the named easings describe it: for a progress x it finds the curve
    parameter t whose x(t) is x, and answers y(t).

    A value with no state: one curve may be called from any thread.
*/
struct BezierCurve
{
    BezierCurve (double x1, double y1, double x2, double y2) noexcept;

    double operator() (double x) const noexcept;

    double ax, ay, bx, by, cx, cy;
    double epsilon = 1e-5;

private:
    double sampleX (double t) const noexcept    { return ((ax * t + bx) * t + cx) * t; }
    double sampleY (double t) const noexcept    { return ((ay * t + by) * t + cy) * t; }
};

} // namespace kobu::simple_css
