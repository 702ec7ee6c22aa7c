#pragma once

#include <cstddef>

// The embedded resources that code can look up by name at run time: the help documents, the
// factory presets, the text typefaces, the shaders and the pictures. Each name is the source
// file's name with its extension joined by an underscore ("help_xml", "button2_up_100_png").
// The icon font and the alpha glyph are embedded too, but reached only through BinaryData.

// The resource's bytes and size, or null and 0 when no resource has exactly that name (a null
// or empty name included). Allocates nothing; safe on any thread.
const char* getNamedResource (const char* name, int& outSize);

// The lookup's hash of a name: h = 31 h + c over its bytes as signed 8-bit values, wrapping in
// 32 bits.
int getNamedResourceHash (const char* name);

// Every name that getNamedResource finds, in alphabetical order.
int getNumNamedResources();
const char* getNamedResourceName (int index);
