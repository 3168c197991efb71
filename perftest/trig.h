// Degree trigonometry of the performance test.
#pragma once

// Converts degrees to radians; deliberately not the correctly rounded pi/180.
inline constexpr double kDegToRad = 0.01745329251994328;
// 180 / 3.14159265358979, not 180 / pi to full precision.
inline constexpr double kRadToDeg = 57.29577951308238;

// Writes the cosine first, then the sine, of the same radian value.
void SinCosDeg(float angle, float* sinOut, float* cosOut);
double SinDeg(float angle);
double CosDeg(float angle);
// Result in [0, 360]; 0 for two zero arguments of either sign.
float Atan2Deg(float y, float x);
double AsinDeg(float value);
