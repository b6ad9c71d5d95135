#include "platform/Scaling.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

// value * numerator / denominator in 64 bits, rounded half away from zero.
// value may be the sum of two ints, as a right or bottom edge is.
std::int64_t MulDiv64(std::int64_t value, int numerator, int denominator) {
    const std::int64_t product = value * numerator;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    return negative ? -magnitude : magnitude;
}

// A stored description may place a control past any screen; such a place
// is held at the end of the int range rather than wrapped round.
int Saturated(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return value;
    return Saturated(MulDiv64(value, numerator, denominator));
}

FontDesign ScaleFontToScreen(FontDesign font, int designedPixelsPerInch, int screenPixelsPerInch) {
    if (designedPixelsPerInch > 0 && screenPixelsPerInch > 0 && designedPixelsPerInch != screenPixelsPerInch)
        font.Height = MulDiv(font.Height, screenPixelsPerInch, designedPixelsPerInch);
    return font;
}

// A missing or zero measurement would collapse every control; keep the design then.
Scaling::Scaling(int measuredTextHeight, int designedTextHeight)
    : numerator_(measuredTextHeight > 0 && designedTextHeight > 0 ? measuredTextHeight : 1),
      denominator_(measuredTextHeight > 0 && designedTextHeight > 0 ? designedTextHeight : 1) {}

Bounds Scaling::Scale(const Bounds& place) const {
    const auto edge = [this](std::int64_t value) { return MulDiv64(value, numerator_, denominator_); };
    const std::int64_t left = edge(place.Left);
    const std::int64_t top = edge(place.Top);
    return {Saturated(left), Saturated(top), Saturated(edge(std::int64_t{place.Left} + place.Width) - left),
            Saturated(edge(std::int64_t{place.Top} + place.Height) - top)};
}

}  // namespace platform
