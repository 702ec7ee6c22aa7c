#pragma once

#include "tools/art/Artwork.h"

// The painters of each family of pictures; each appends its artworks to the list.
namespace art
{
// The three interface scales and the suffix of their file names.
struct ScaleVariant
{
    float scale;
    const char* suffix; // "_100", "_125", "_150"
};

constexpr ScaleVariant scaleVariants[] = { { 1.0f, "_100" }, { 1.25f, "_125" }, { 1.5f, "_150" } };

struct PixelSize
{
    int width;
    int height;
};

void addButtonArtwork (std::vector<Artwork>& list);
void addHandleArtwork (std::vector<Artwork>& list);
void addPanelArtwork (std::vector<Artwork>& list);
void addKnobArtwork (std::vector<Artwork>& list);
} // namespace art
