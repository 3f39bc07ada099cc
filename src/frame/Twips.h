#pragma once
// Twips (1440 per inch): the unit in which window bounds, control widths and text widths are stored and compared.
// Conversions use the primary screen's logical DPI; without a screen 96 DPI is assumed.

namespace qm {

double twipsPerPixelX();
double twipsPerPixelY();

int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);
// Rounded to the nearest pixel.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);

}  // namespace qm
