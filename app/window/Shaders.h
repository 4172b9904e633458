/*
 * GLSL text for the draw passes: instanced lit meshes and their shadow depth, particles, unlit
 * ribbons and billboards, UI elements, and a closing full-screen pass. The sources carry no
 * version line, so kHeader has to be joined in front before compiling. Each vertex source pairs
 * with the fragment source of the same prefix, and the out names of one must match the in names of
 * the other. Attribute locations and uniform names are the contract with the code that fills them,
 * so a change here needs the same change there. The lit and shadow sources share instance
 * locations, world transform and light matrix, which keeps a mesh and its shadow together.
 */
#pragma once
// Sources of the renderer's programs, in the GLSL shared by desktop GL 3.3 and OpenGL ES 3.0 / WebGL 2: the
// header below goes before each of them.

namespace holdout::window::shaders {

// GLSL ES gives fragment shaders no default precision for float or for sampler2DShadow, so without
// these statements the fragment sources that use them would not compile. The int line raises the
// fragment default from mediump. The version directive has to be the very first line of the joined
// source, which is why it opens the string. This constant is defined on every platform, while
// kHeader picks it up just for the Emscripten build.
inline constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#ifdef __EMSCRIPTEN__
// An alias of the same text rather than a copy, so an edit to kEsHeader reaches this build too.
// Code that joins kHeader to a source needs no platform check of its own.
inline constexpr const char* kHeader = kEsHeader; // WebGL 2
#else
// Version 330 is the first desktop GLSL with layout locations on vertex inputs built in, and the
// vertex sources rely on them. Desktop GLSL needs no default precision statements, so none follow.
// The closing newline matters: the directive must end its line before the source begins.
inline constexpr const char* kHeader = "#version 330 core\n";
#endif

// Instanced lit meshes. Per instance: the world matrix (locations 3..6), colour, emission and
// parameters (x: cut height above which nothing is drawn, y: 1 when the instance receives shadows).
inline constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLightPos;
flat out vec2 vParams;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale: the inverse transpose is the same matrix with each axis divided by its
    // squared length.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
    vWorld = world.xyz;
    vColor = aColor * iColor;
    vEmission = iEmission.rgb;
    vParams = iParams.xy;
    vLightPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// The cut is a dithered discard, so it needs no blending: with a cut at 2 and a fragment at height
// 1.9, 0.1 / 0.35 is about 0.29, which passes 5 of the 16 thresholds. Shadow averages nine
// comparisons, with a bias growing from 0.0015 to 0.0045 as the surface turns from the sun;
// outside the map it returns fully lit. A shadowed surface keeps 35% of its sunlight. Point and
// spot light falls with the square of the remaining range, so half the range gives a quarter. The
// counts must stay within the array sizes, 8 and 4, and ranges must not be zero.
inline constexpr const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLightPos;
flat in vec2 vParams;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFogRange; // start, end, the share of fog colour at the end
uniform int uPointCount;
uniform vec3 uPointPosition[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform int uSpotCount;
uniform vec3 uSpotPosition[4];
uniform vec3 uSpotDirection[4];
uniform vec3 uSpotColor[4];
uniform vec3 uSpotShape[4]; // range, cosine of the cone's half angle, cosine where its soft edge starts
out vec4 fragColor;
float Shadow(vec3 n) {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, -uSunDirection), 0.0, 1.0));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}
// Thresholds of a 4x4 ordered dither, for the soft edge below a cut.
float Dither(vec2 p) {
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    ivec2 i = ivec2(mod(p, 4.0));
    return (m[i.x + i.y * 4] + 0.5) / 16.0;
}
void main() {
    // Above the cut nothing is drawn; over the last stretch below it the surface thins out.
    float below = vParams.x - vWorld.y;
    if (below < 0.0 || (below < 0.35 && below / 0.35 < Dither(gl_FragCoord.xy))) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uSunDirection), 0.0);
    float lit = vParams.y > 0.5 && diffuse > 0.0 ? Shadow(n) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 points = vec3(0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPosition[i] - vWorld;
        float d = length(toLight);
        float fade = clamp(1.0 - d / uPointRange[i], 0.0, 1.0);
        points += uPointColor[i] * (fade * fade * max(dot(n, toLight / max(d, 1e-4)), 0.0));
    }
    for (int i = 0; i < uSpotCount; ++i) {
        vec3 toLight = uSpotPosition[i] - vWorld;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float fade = clamp(1.0 - d / uSpotShape[i].x, 0.0, 1.0);
        float cone = smoothstep(uSpotShape[i].y, uSpotShape[i].z, dot(-l, uSpotDirection[i]));
        points += uSpotColor[i] * (fade * fade * cone * max(dot(n, l), 0.0));
    }
    vec3 color = vColor.rgb * (ambient + uSunColor * diffuse * mix(0.35, 1.0, lit) + points) + vEmission;
    float fog = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3),
                      0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor, fog * uFogRange.z), vColor.a);
}
)";

// Reads the matrix and parameters from the same locations as kLitVertex, so one instance layout
// can feed both passes; colour and emission are simply not declared. The world position and
// uLightViewProj must be computed as they are there, because the lit pass looks up its shadow
// through the same product, and a difference would shift shadows off their casters. vCut needs no
// flat qualifier, as the three corners of a triangle carry the same value, while vHeight has to be
// interpolated for the cut to cross a triangle.
inline constexpr const char* kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 9) in vec4 iParams;
uniform mat4 uLightViewProj;
out float vCut;
out float vHeight;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vCut = iParams.x;
    vHeight = world.y;
    gl_Position = uLightViewProj * world;
}
)";

// Has no colour output: the pass exists for the depth that rasterising writes, and discard keeps
// cut parts from writing it, so a removed roof throws no shadow into the room below. The edge is
// hard here, without the 0.35 dither band of kLitFragment. With a cut at 2, a surface at height
// 1.9 still casts its full shadow although the lit pass draws about 5 of 16 of its pixels.
inline constexpr const char* kShadowFragment = R"(in float vCut;
in float vHeight;
void main() {
    if (vHeight > vCut) discard;
}
)";

// Particles, one instance each: position and width, the axis and length of a stretched particle (a zero
// axis faces the camera), and colour. The six corners of its two triangles come from the vertex index.
inline constexpr const char* kParticleVertex = R"(layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iAxisLength;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColor;
flat out float vStretched;
const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                 vec2(0.0, 1.0));
void main() {
    vec2 c = kCorners[gl_VertexID];
    vec3 p = iPositionSize.xyz;
    float size = iPositionSize.w;
    vec3 axis = iAxisLength.xyz;
    vec3 world;
    if (dot(axis, axis) > 0.0) {
        vec3 side = cross(axis, uCameraPosition - p);
        side = dot(side, side) > 1e-10 ? normalize(side) : uCameraRight;
        world = p + side * ((c.x - 0.5) * size) + axis * ((c.y - 0.5) * iAxisLength.w);
        vStretched = 1.0;
    } else {
        world = p + uCameraRight * ((c.x - 0.5) * size) + uCameraUp * ((c.y - 0.5) * size);
        vStretched = 0.0;
    }
    vUv = c;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Round soft particles, or streaks soft across and tapering at both ends.
inline constexpr const char* kParticleFragment = R"(in vec2 vUv;
in vec4 vColor;
flat in float vStretched;
out vec4 fragColor;
void main() {
    vec2 d = vUv * 2.0 - 1.0;
    float edge = vStretched > 0.5 ? (1.0 - smoothstep(0.3, 1.0, abs(d.x))) * (1.0 - smoothstep(0.6, 1.0, abs(d.y)))
                                  : 1.0 - smoothstep(0.55, 1.0, length(d));
    if (edge <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Unlit coloured geometry in world space: line ribbons. uv.x across the ribbon or the
// billboard gives a soft edge; uv.y < 0 marks a round billboard.
inline constexpr const char* kUnlitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The sign of uv.y selects the shape, and negating it brings a billboard back to 0..1. A billboard
// is solid out to 0.55 of its radius and gone at 1, so the corners of its quad are discarded. A
// ribbon fades across its width and not along its length: it is solid for uv.x from 0.2 to 0.8,
// and at 0.1 the distance from the middle is 0.8, halfway through the smoothstep, which gives half
// the alpha. The edge scales alpha and leaves rgb alone, so the result suits straight rather than
// premultiplied blending.
inline constexpr const char* kUnlitFragment = R"(in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float edge;
    if (vUv.y < 0.0) {
        vec2 d = vec2(vUv.x, -vUv.y) * 2.0 - 1.0;
        edge = 1.0 - smoothstep(0.55, 1.0, length(d));
    } else {
        edge = 1.0 - smoothstep(0.6, 1.0, abs(vUv.x * 2.0 - 1.0));
    }
    if (edge <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Screen-space UI in pixels (origin bottom-left), one texture: font coverage in red, with a solid
// white texel for flat quads. Sprite shapes are cut out by signed distance in the element's own
// rectangle (aLocal 0..1 across it): aShape = (kind, corner or ring width, outline width, aspect).
inline constexpr const char* kUiVertex = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aOutline;
layout(location = 6) in vec4 aClip;
layout(location = 7) in vec4 aEffect;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec4 vOutline;
flat out vec4 vClip;
flat out vec4 vEffect;
void main() {
    vEffect = aEffect;
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vOutline = aOutline;
    vClip = aClip;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Runs in a fixed order: clip, atlas coverage, effect, then shape, so a shape also cuts out what
// an effect produced. The clip is in window pixels, and a right edge not beyond the left one turns
// it off. Effects 3 and 4 replace the atlas colour; the first two scale its alpha. Shape distances
// are negative inside and measured in units of the shorter side: on a 200 by 100 element the
// aspect is 2, halfSize is (1, 0.5), and an outline width of 0.05 is 5 pixels. A shape needs a
// positive aspect, since narrow elements divide by it.
inline constexpr const char* kUiFragment = R"(in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec4 vOutline;
flat in vec4 vClip;
flat in vec4 vEffect;
uniform sampler2D uAtlas;
uniform sampler2D uBackdrop;
uniform sampler2D uImage;
uniform int uHasImage;
uniform vec2 uScreen;
uniform float uTime;
out vec4 fragColor;
// One beat of a heart trace over phase 0..1: a small bump, the sharp spike with its dips, a slow bump.
float Beat(float p) {
    float q = (p - 0.42) / 0.012, r = (p - 0.45) / 0.012, s = (p - 0.48) / 0.014;
    return 0.15 * exp(-pow((p - 0.2) / 0.035, 2.0)) - 0.2 * exp(-q * q) + exp(-r * r) - 0.35 * exp(-s * s) +
           0.25 * exp(-pow((p - 0.7) / 0.05, 2.0));
}
float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0)), f.x), f.y);
}
float Box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Polygon(vec2 p, float r, int sides) {
    float an = 3.14159265 / float(sides);
    float a = atan(p.x, p.y);
    float bn = mod(a + an, 2.0 * an) - an;
    return length(p) * cos(bn) - r * cos(an);
}
float Star(vec2 p, float r) {
    float an = 3.14159265 / 5.0;
    float a = atan(p.x, p.y);
    float bn = mod(a, 2.0 * an) - an;
    vec2 q = length(p) * vec2(cos(bn), abs(sin(bn)));
    vec2 tip = vec2(r, 0.0);
    vec2 inner = vec2(r * 0.45 * cos(an), r * 0.45 * sin(an));
    vec2 e = inner - tip;
    vec2 w = q - tip;
    float h = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float d = length(w - e * h);
    return (e.x * w.y - e.y * w.x) > 0.0 ? d : -d;
}
void main() {
    if (vClip.z > vClip.x && (gl_FragCoord.x < vClip.x || gl_FragCoord.x > vClip.z || gl_FragCoord.y < vClip.y ||
                              gl_FragCoord.y > vClip.w)) discard;
    vec4 color = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
    int effect = int(vEffect.x + 0.5);
    if (effect == 1) {
        // The trace scrolls left by _Speed beats a second; brighter toward its leading edge on the right.
        float phase = fract(vLocal.x + uTime * vEffect.y);
        float e = 0.002;
        float y = 0.5 + 0.5 * vEffect.z * Beat(phase);
        float slope = 0.5 * vEffect.z * (Beat(fract(phase + e)) - Beat(fract(phase - e))) / (2.0 * e);
        float aspect = max(vShape.w, 1e-3);
        float d = abs(vLocal.y - y) / sqrt(1.0 + slope * slope / (aspect * aspect));
        float half_ = vEffect.w * 0.5;
        float aa = max(fwidth(vLocal.y), 1e-4);
        color.a *= (1.0 - smoothstep(half_, half_ + aa * 1.5, d)) * mix(0.35, 1.0, vLocal.x);
    } else if (effect == 2) {
        // Darkest at the edges, ragged toward the middle.
        float aspect = max(vShape.w, 1e-3);
        vec2 p = vLocal * (aspect >= 1.0 ? vec2(aspect, 1.0) : vec2(1.0, 1.0 / aspect));
        vec2 size = aspect >= 1.0 ? vec2(aspect, 1.0) : vec2(1.0, 1.0 / aspect);
        vec2 q = min(p, size - p);
        float edge = min(q.x, q.y);
        float ragged = vEffect.y * (0.55 + 0.45 * Noise(p * 9.0));
        color.a *= 1.0 - smoothstep(ragged * (1.0 - vEffect.z), ragged, edge);
    } else if (effect == 3) {
        // The screen behind, averaged over a disc of _Radius pixels.
        vec2 uv = gl_FragCoord.xy / uScreen;
        vec2 px = vEffect.y / uScreen;
        vec3 sum = texture(uBackdrop, uv).rgb;
        for (int i = 0; i < 12; ++i) {
            float a = float(i) * 0.5235988;
            float r = (i % 2 == 0) ? 1.0 : 0.55;
            sum += texture(uBackdrop, uv + vec2(cos(a), sin(a)) * px * r).rgb;
        }
        color.rgb = sum / 13.0 * vColor.rgb;
        color.a = vColor.a;
    } else if (effect == 4) {
        // A render texture over the element (a camera's view), tinted by the colour.
        color = uHasImage != 0 ? texture(uImage, vLocal) * vColor : vec4(vColor.rgb, 0.0);
    }
    int kind = int(vShape.x + 0.5);
    if (kind > 0) {
        // Work in units of the shorter side, centred.
        float aspect = vShape.w;
        vec2 halfSize = aspect >= 1.0 ? vec2(0.5 * aspect, 0.5) : vec2(0.5, 0.5 / aspect);
        vec2 p = (vLocal - 0.5) * 2.0 * halfSize;
        float r = min(halfSize.x, halfSize.y);
        float d;
        if (kind == 1) d = Box(p, halfSize, 0.0);
        else if (kind == 2) d = Box(p, halfSize, clamp(vShape.y, 0.0, 0.5));
        else if (kind == 3) d = length(p) - r;
        else if (kind == 4) d = abs(length(p) - r * (1.0 - 0.5 * vShape.y)) - r * 0.5 * vShape.y;
        else if (kind == 5) d = (abs(p.x) / halfSize.x + abs(p.y) / halfSize.y - 1.0) * r * 0.7;
        else if (kind == 6) d = Polygon(vec2(p.x, p.y + r * 0.25), r * 0.75, 3);
        else if (kind == 7) d = Polygon(p, r * 0.95, 6);
        else d = Star(p, r);
        float aa = max(fwidth(d), 1e-4);
        float inside = clamp(0.5 - d / aa, 0.0, 1.0);
        if (vShape.z > 0.0 && vOutline.a > 0.0) {
            float edge = clamp(0.5 - (d + vShape.z) / aa, 0.0, 1.0);
            color = mix(vOutline, color, edge);
        }
        color.a *= inside;
    }
    if (color.a <= 0.002) discard;
    fragColor = color;
}
)";

// Full-screen post-processing: chromatic aberration and vignette.
inline constexpr const char* kPostVertex = R"(out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Red and blue are sampled on opposite sides of green, with a shift that grows with the cube of
// the distance from the centre: in a corner it is 0.03 times uChromatic per axis. The shoulder
// leaves 0.6 unchanged, lifts darker values and lowers brighter ones, so 1 becomes 0.92 and 4
// becomes 2.3. The vignette is mixed in last so that its colour is not toned. There v is 1 at the
// vignette's centre and falls to 0 outward; uAspect keeps it round on a wide screen, and the added
// 0.1 keeps the exponent positive at zero smoothness.
inline constexpr const char* kPostFragment = R"(in vec2 vUv;
uniform sampler2D uScene;
uniform float uChromatic;
uniform vec3 uVignetteColor;
uniform vec2 uVignetteCenter;
uniform float uVignetteIntensity;
uniform float uVignetteSmoothness;
uniform float uAspect;
out vec4 fragColor;
void main() {
    vec2 fromCenter = vUv - 0.5;
    vec3 color;
    if (uChromatic > 0.001) {
        vec2 shift = fromCenter * dot(fromCenter, fromCenter) * uChromatic * 0.12;
        color = vec3(texture(uScene, vUv - shift).r, texture(uScene, vUv).g, texture(uScene, vUv + shift).b);
    } else {
        color = texture(uScene, vUv).rgb;
    }
    // Soft shoulder: keeps sunlit grass from clipping and takes the edge off saturated colours.
    color = color / (1.0 + 0.25 * color) * 1.15;
    float grey = dot(color, vec3(0.299, 0.587, 0.114));
    color = mix(vec3(grey), color, 0.9);
    if (uVignetteIntensity > 0.001) {
        vec2 d = (vUv - uVignetteCenter) * vec2(uAspect, 1.0) * uVignetteIntensity * 1.6;
        float v = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), uVignetteSmoothness * 5.0 + 0.1);
        color = mix(uVignetteColor, color, v);
    }
    fragColor = vec4(color, 1.0);
}
)";

} // namespace holdout::window::shaders
