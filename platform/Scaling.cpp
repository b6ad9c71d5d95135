#include "Scaling.h"

#include <cstdint>

namespace platform {

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return value;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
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
    const int left = Scale(place.Left);
    const int top = Scale(place.Top);
    return {left, top, Scale(place.Left + place.Width) - left, Scale(place.Top + place.Height) - top};
}

}  // namespace platform
