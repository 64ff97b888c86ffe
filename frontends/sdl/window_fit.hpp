// Where the 640 x 480 picture goes in the window: whole-number scales keep
// every screen pixel a sharp square of window pixels.
#pragma once

namespace frontends {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture in a drawing area of `width` x `height` pixels: the largest
// whole multiple of 640 x 480 that fits, centred, the rest left for black
// bars. An area smaller than 640 x 480 gets the largest 4:3 picture that
// fits instead, never nothing (an empty area gets an empty picture).
PictureRect fit_picture(int width, int height);

// The largest whole scale at which a 640 x 480 picture fits in an area of
// `width` x `height`; at least 1.
int whole_scale(int width, int height);

}  // namespace frontends
