#pragma once
// The windows' designed font: "MS Sans Serif" at 11 pixels. Where it is not installed, Liberation
// Sans (Arial's widths; Arial where that is all there is) at 11 pixels, condensed to the widths
// the windows were laid out in, so that the designed sizes hold the designed texts.
#include <QFont>

QFont DesignedFont();

// A caption the windows were designed around and its width in the designed font: Tarnwick's
// "Scan For (on indexed field)", sized to its text, is 126 pixels wide. Other fonts are
// condensed until the caption takes no more.
inline constexpr const char* kDesignedCaption = "Scan For (on indexed field)";
inline constexpr int kDesignedCaptionWidth = 126;
