#version 330
// Grid lines of the frequency display: a full-screen quad whose fragments light up near the
// given column positions and fade toward the vertical centre.

#ifdef VERTEX
in vec2 position;

void main()
{
    gl_Position = vec4 (position, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform float columns[32];
uniform int columnCount;
uniform vec4 colour;
uniform vec2 viewportSize;
out vec4 fragmentColour;

void main()
{
    float coverage = 0.0;

    for (int i = 0; i < columnCount; ++i)
        coverage = max (coverage, 1.0 - clamp (abs (gl_FragCoord.x - columns[i]), 0.0, 1.0));

    float fade = abs (gl_FragCoord.y / viewportSize.y - 0.5) * 2.0;
    fragmentColour = vec4 (colour.rgb, colour.a * coverage * fade);
}
#endif
