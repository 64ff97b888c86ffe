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

struct WindowSize {
    int width = 0, height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size the window opens at on a desktop whose free area is `area_width`
// x `area_height`, where the window manager's frame adds `frame_width` x
// `frame_height` around it: the screen at the largest scale whose window,
// frame included, fits, and at least at 1x. With fit the scale goes in half
// steps (1, 1.5, 2, 2.5, ...), which the scaler draws sharp; with integer in
// whole steps, since a half step would only add black bars.
WindowSize opening_size(int area_width, int area_height, int frame_width, int frame_height,
                        ScaleMode mode);

}  // namespace frontends
