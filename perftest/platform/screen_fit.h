// Where a picture of the display mode's size sits in a window of another
// size: scaled as large as fits with its aspect kept, centred between black
// bars, and the way back from a window point to a picture point.
#pragma once

struct PicturePlace {
    int x;
    int y;
    int width;
    int height;
};

PicturePlace FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// The picture point under a window point, kept inside the picture.
void WindowToPicture(const PicturePlace& place, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int* pictureX, int* pictureY);
// The window point that shows a picture point.
void PictureToWindow(const PicturePlace& place, int pictureWidth, int pictureHeight, int pictureX, int pictureY,
                     int* windowX, int* windowY);
