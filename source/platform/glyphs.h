// Glyph outlines for the game's fonts.
#pragma once
