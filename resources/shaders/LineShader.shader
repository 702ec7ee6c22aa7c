#version 330
// Antialiased curve strokes: each vertex carries its position in pixels and its signed
// distance across the stroke; the fragment part fades the outer half pixel.

#ifdef VERTEX
uniform vec2 viewportSize;
in vec2 position;
in float across;
out float distanceAcross;

void main()
{
    vec2 clip = position / viewportSize * 2.0 - 1.0;
    gl_Position = vec4 (clip.x, -clip.y, 0.0, 1.0);
    distanceAcross = across;
}
#endif

#ifdef FRAGMENT
uniform vec4 colour;
uniform float halfWidth;
in float distanceAcross;
out vec4 fragmentColour;

void main()
{
    float coverage = clamp (halfWidth + 0.5 - abs (distanceAcross), 0.0, 1.0);
    fragmentColour = vec4 (colour.rgb, colour.a * coverage);
}
#endif
