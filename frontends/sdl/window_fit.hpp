// Where the 640 x 480 picture goes in the window, and at what size.
#pragma once

namespace frontends {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// How the picture grows with the window (Ctrl+F11 switches).
enum class ScaleMode {
    fit,      // the largest 4:3 size that fits, drawn sharp by the scaler
    integer,  // whole multiples only: every screen pixel a square of window pixels
};

// The picture in a drawing area of `width` x `height` pixels, centred, the
// rest left for black bars. Where not even 640 x 480 fits, both modes give
// the largest 4:3 picture that does, never nothing (an empty area gets an
// empty picture).
PictureRect fit_picture(int width, int height, ScaleMode mode);

// The largest whole scale at which a 640 x 480 picture fits in an area of
// `width` x `height`; at least 1.
int whole_scale(int width, int height);

}  // namespace frontends
