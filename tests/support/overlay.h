// Where the viewer writes its overlay: three lines of GLUT's mono-spaced stroke
// font in eye space, and the pixels they fall on through the view (view.h).
#pragma once

#include "view.h"

namespace testsupport {

// The lines top to bottom: mode, shape name, counter.
enum class OverlayLine { Mode, Name, Counter };

inline constexpr double OVERLAY_DEPTH = -5.0; // eye-space z of the text
inline constexpr double OVERLAY_LEFT = 1.0;   // eye-space x where every line starts
// Eye-space y of each line's baseline, in the order of OverlayLine.
inline constexpr double OVERLAY_BASELINES[] = {-2.2, -2.4, -2.6};
inline constexpr double OVERLAY_FONT_SCALE = 0.0015; // eye-space units per font unit
// GLUT_STROKE_MONO_ROMAN's advance, the same for every character, in font units.
inline constexpr double MONO_ROMAN_ADVANCE = 104.76;

static_assert(OVERLAY_BASELINES[0] > OVERLAY_BASELINES[1] &&
                  OVERLAY_BASELINES[1] > OVERLAY_BASELINES[2],
              "the lines run top to bottom");

inline double overlayBaselineEye(OverlayLine line) {
    return OVERLAY_BASELINES[static_cast<int>(line)];
}

// The window row of a line's baseline.
inline double overlayBaselineY(OverlayLine line) {
    return projectToWindow({OVERLAY_LEFT, overlayBaselineEye(line), OVERLAY_DEPTH}).y;
}

// The window column a given number of font units right of where the lines start:
// 0 for the left edge, a text's stroke length for its right end.
inline double overlayX(double fontUnits) {
    return projectToWindow({OVERLAY_LEFT + fontUnits * OVERLAY_FONT_SCALE, 0.0, OVERLAY_DEPTH}).x;
}

// One character cell, in pixels.
inline double overlayCellWidth() {
    return overlayX(MONO_ROMAN_ADVANCE) - overlayX(0.0);
}

} // namespace testsupport
