// Scaling: a form designed at one screen and text size, laid out for this screen and font.
#pragma once

#include "platform/Toolkit.h"

namespace platform {

// value * numerator / denominator, rounded half away from zero, so that
// scaling rounds the way the designed layout was measured on Windows; held
// to the int range.
int MulDiv(int value, int numerator, int denominator);

// The stored font height (pixels at the designed dots per inch) for this screen.
FontDesign ScaleFontToScreen(FontDesign font, int designedPixelsPerInch, int screenPixelsPerInch);

// Places and sizes scale by the measured height of "0" over the designed
// one. Edges are scaled rather than sizes, so that controls that touched at
// design time still touch and gaps stay even.
class Scaling {
public:
    Scaling(int measuredTextHeight, int designedTextHeight);
    bool IsIdentity() const { return numerator_ == denominator_; }
    int Scale(int value) const { return MulDiv(value, numerator_, denominator_); }
    Bounds Scale(const Bounds& place) const;

private:
    int numerator_;
    int denominator_;
};

}  // namespace platform
