// The magic images of the spells' effects and names for battle tests:
// MAGIC00 with a sheet of MAGIC_PICTURE_CELLS cells of 10 x 10, anchored at
// their centre, for every keyed magic image.
#pragma once

constexpr int MAGIC_PICTURE_CELLS = 3;
void WriteMagicPictures();
