#include "render/shaders.hpp"

#include <string>

namespace render::shaders {

// ---- Surfaces -----------------------------------------------------------------------------------

// What changes from one draw to the next, in one array that one call sets: the model matrix (0);
// the normal matrix in the upper left 3 x 3 of 1 (unused by strands) and the surface's highlight
// in its last column (exponent, strength normalised, wrap, rim); the colour (2's first column) and
// 1 for a premultiplied output to blend, 0 for an opaque one (x of 2's second); what kind of
// surface it is (y of 2's second: 0 plain, 1 a strand, 2 an additive glow, 3 a cornea), which only
// the programs lit per pixel read. Both stages declare it alike.
const char* const kObjectUniform = R"(
uniform mat4 uObject[3];
#define uSurface uObject[1][3]
#define uColor uObject[2][0]
#define uTransparent uObject[2][1].x
#define uSurfaceKind int(uObject[2][1].y + 0.5)
)";

// The lighting of "lit" surfaces, worked out for each pixel: what the base colour is multiplied by
// and what is added over it at a point.
const char* const kSurfaceLighting = R"(
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];   // xyz towards the light (directional) or its position, w 0 or 1
uniform vec4 uLightDir[LIGHTS];   // xyz direction a spot light travels, w cosine of its cone's half angle (-2 unless a spot)
uniform vec4 uLightColor[LIGHTS]; // rgb colour times intensity, a 1 / range (0 for directional)
#endif
// n and v unit length: the normal and the direction towards the camera.
void shade(vec3 worldPos, vec3 n, vec3 v, out vec3 diffuse, out vec3 highlight) {
    float shininess = uSurface.x;
    float wrap = uSurface.z;
    diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    vec3 lightSum = uAmbient;
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) {
#ifdef DIRECTIONAL
        vec3 l = uLightPos[i].xyz;
        vec3 lc = uLightColor[i].rgb;
#else
        vec3 d = uLightPos[i].xyz - worldPos * uLightPos[i].w;
        float invLength = inversesqrt(max(dot(d, d), 1e-10));
        vec3 l = d * invLength;
        float r = dot(d, d) * invLength * uLightColor[i].a;
        float attenuation = clamp(1.0 - r * r, 0.0, 1.0);
        float outer = uLightDir[i].w;
        attenuation *= attenuation * smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightDir[i].xyz));
        vec3 lc = uLightColor[i].rgb * attenuation;
#endif
        float ndl = dot(n, l);
        diffuse += lc * max((ndl + wrap) / (1.0 + wrap), 0.0);
        vec3 h = normalize(l + v);
        specular += lc * (pow(max(dot(n, h), 0.0), shininess) * step(0.0, ndl));
        lightSum += lc;
    }
#endif
    float f = 1.0 - max(dot(n, v), 0.0);
    highlight = specular * uSurface.y + lightSum * (uSurface.w * f * f * f * 0.6);
}
)";

// Strands (lashes) are drawn by the same program as other surfaces, each as a ribbon never
// narrower than a pixel and a half, so that it reads as a continuous soft line without
// multisampling. A strand vertex's normal is the unit direction across the ribbon to its other
// edge, uv.x its edge (0 or 1) and uv.y the ribbon's width there. Each vertex moves away from the
// other edge so that the ribbon is half a pixel wider on each side than it is (and at least 1.5
// pixels wide); the alpha keeps what a pixel column across it covers to the ribbon's true width,
// and falls off over the outer pixel (vUv: distance across, width, in pixels).
const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec2 uViewport; // framebuffer size in pixels
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uObject[0] * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    if (uSurfaceKind == 1) {
        vec4 here = uViewProjection * world;
        vec4 there = uViewProjection * (uObject[0] * vec4(aPosition + aNormal * aUv.y, 1.0));
        vec2 away = (here.xy / here.w - there.xy / there.w) * 0.5 * uViewport;
        float width = length(away);
        float wide = max(width + 1.0, 1.5);
        vec2 outward = width > 1e-6 ? away / width : vec2(0.0);
        here.xy += outward * ((wide - width) / uViewport) * here.w;
        // What the profile (a ramp of one pixel at each edge, or a tent when narrower) covers.
        float covered = wide >= 2.0 ? wide - 1.0 : wide * wide * 0.25;
        vNormal = vec3(0.0);
        vUv = vec2(aUv.x * wide, wide);
        vColor = vec4(aColor.rgb, aColor.a * min(1.0, width / covered));
        gl_Position = here;
        return;
    }
    vNormal = mat3(uObject[1]) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Built with LIGHTS (0 to 4), LIT or UNLIT, and optionally TEXTURED and DIRECTIONAL (every light
// directional). The lit one serves every kind of surface, the ones that always blend too: each
// program costs a software rasteriser its code at its first draw. Its branches go the same way
// for every fragment of a draw.
const char* const kSurfaceFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;

void main() {
    vec4 base = uColor * vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
#if defined(UNLIT)
    float a = mix(1.0, base.a, uTransparent);
    fragColor = vec4(base.rgb * a, a);
#else
    vec3 v = normalize(uCameraPos - vWorldPos);
    int kind = uSurfaceKind;
    if (kind == 2) {
        // Additive: alpha 0 keeps what lies behind at full strength under premultiplied blending.
        fragColor = vec4(base.rgb * base.a, 0.0);
        return;
    }
    // A strand, a fibre too thin to have a side of its own, is lit as if facing the viewer.
    vec3 n = kind == 1 ? v : normalize(gl_FrontFacing ? vNormal : -vNormal);
    if (kind == 1) base.a *= clamp(min(vUv.x, vUv.y - vUv.x), 0.0, 1.0);
    vec3 diffuse, highlight;
    shade(vWorldPos, n, v, diffuse, highlight);
    if (kind == 3) {
        // A clear shell: the body barely tints, the highlight shows at full strength.
        fragColor = vec4(base.rgb * diffuse * base.a + highlight * min(1.0, uColor.a * 20.0), base.a);
        return;
    }
    vec3 lit = base.rgb * diffuse + highlight;
    float a = mix(1.0, base.a, uTransparent);
    fragColor = vec4(lit * a, a);
#endif
}
)";

// ---- Backdrop -----------------------------------------------------------------------------------

const char* const kBackdropVertex = R"(#version 300 es
precision highp float;
uniform vec4 uRect;     // x0, y0, x1, y1 in clip space
uniform vec2 uGradient; // t = x + y * clip-space y
out float vT;
void main() {
    // A quad drawn as a strip of four vertices, on the far plane: it only fills what the opaque
    // geometry left uncovered.
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = mix(uRect.xy, uRect.zw, corner);
    vT = uGradient.x + uGradient.y * p.y;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kBackdropFragment = R"(#version 300 es
precision highp float;
in float vT;
uniform vec4 uBottom; // premultiplied
uniform vec4 uTop;
out vec4 fragColor;
void main() {
    vec4 c = mix(uBottom, uTop, clamp(vT, 0.0, 1.0));
    // A little ordered noise hides the bands of a slow 8-bit gradient.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) - 0.5;
    fragColor = vec4(c.rgb + noise * c.a / 255.0, c.a);
}
)";

// ---- Particles ----------------------------------------------------------------------------------

const char* const kParticleVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aSizeShape;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vShape;
void main() {
    vec3 p = aCenter + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aSizeShape.x);
    vCorner = aCorner;
    vColor = aColor;
    vShape = int(aSizeShape.y + 0.5);
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
flat in int vShape;
out vec4 fragColor;
float heart(vec2 p) {
    // A heart with its point at the bottom, spanning about -1..1; positive outside.
    const float s = 0.6;
    vec2 q = vec2(abs(p.x), p.y + 0.92) * s;
    if (q.y + q.x > 1.0) return (length(q - vec2(0.25, 0.75)) - 0.35355339) / s;
    vec2 a = q - vec2(0.0, 1.0);
    vec2 b = q - 0.5 * max(q.x + q.y, 0.0);
    return sqrt(min(dot(a, a), dot(b, b))) * sign(q.x - q.y) / s;
}
void main() {
    float r = length(vCorner);
    float a;
    if (vShape == 1) {
        float d = heart(vCorner * 1.1);
        a = 1.0 - smoothstep(-0.1, 0.05, d);
    } else if (vShape == 2) {
        vec2 q = abs(vCorner);
        float star = min(q.x, q.y) * 6.0 + max(q.x, q.y);
        a = (1.0 - smoothstep(0.2, 1.0, star)) + 0.6 * (1.0 - smoothstep(0.0, 0.45, r));
    } else {
        a = 1.0 - smoothstep(0.0, 1.0, r);
        a *= a;
    }
    a = clamp(a, 0.0, 1.0);
    fragColor = vColor * a;
}
)";

// ---- Edge smoothing and stretching --------------------------------------------------------------

// Edge smoothing: one triangle over the whole framebuffer (the scissor keeps it to the scene).
const char* const kSmoothVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Stretches the scene's own smaller target over the framebuffer (bilinear), drawn with
// kSmoothVertex's triangle.
const char* const kStretchFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uImage; // the scene, drawn at a fraction of the size
uniform vec2 uTexel;      // 1 / the framebuffer's size
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uImage, gl_FragCoord.xy * uTexel).rgb, 1.0);
}
)";

// Finds where the brightness changes sharply within a pixel's 2 x 2 neighbourhoods, estimates
// the direction of the edge from them and averages along it (two or four bilinear taps), keeping
// the wider average unless it strays outside the neighbourhood's range. Flat pixels leave early.
const char* const kSmoothFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uImage; // a copy of the framebuffer
uniform vec2 uTexel;      // 1 / its size
out vec4 fragColor;
float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
void main() {
    vec3 m = texelFetch(uImage, ivec2(gl_FragCoord.xy), 0).rgb;
    vec2 uv = gl_FragCoord.xy * uTexel;
    // Bilinear taps on the pixel's corners: each the mean of a 2 x 2 block.
    float nw = luma(texture(uImage, uv + vec2(-0.5, 0.5) * uTexel).rgb);
    float ne = luma(texture(uImage, uv + vec2(0.5, 0.5) * uTexel).rgb);
    float sw = luma(texture(uImage, uv + vec2(-0.5, -0.5) * uTexel).rgb);
    float se = luma(texture(uImage, uv + vec2(0.5, -0.5) * uTexel).rgb);
    float lm = luma(m);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.03, hi * 0.1)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    // Along the edge: at right angles to the brightness gradient.
    vec2 dir = vec2((sw + se) - (nw + ne), (ne + se) - (nw + sw));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uImage, uv - dir * (1.0 / 6.0)).rgb + texture(uImage, uv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uImage, uv - dir * 0.5).rgb + texture(uImage, uv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// ---- The interface ------------------------------------------------------------------------------

const char* const kUiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalfSize;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec2 aUv;
layout(location = 6) in vec4 aClip;
uniform vec2 uViewport;
out vec2 vLocal;
out vec2 vPixel;
flat out vec2 vHalfSize;
flat out vec4 vParams;
flat out vec4 vClip;
out vec4 vColor;
out vec2 vUv;
void main() {
    vLocal = aLocal;
    vPixel = aPosition;
    vHalfSize = aHalfSize;
    vParams = aParams;
    vClip = aClip;
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
precision highp float;
in vec2 vLocal;
in vec2 vPixel;
flat in vec2 vHalfSize;
flat in vec4 vParams;
flat in vec4 vClip;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uFont;
#if defined(UI_PICTURE)
uniform sampler2D uImage;
#endif
out vec4 fragColor;

float roundBox(vec2 p, vec2 b, float r) {
    r = min(r, min(b.x, b.y));
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
)";

const char* const kUiFragmentMain = R"(
void main() {
    if (vPixel.x < vClip.x || vPixel.y < vClip.y || vPixel.x > vClip.z || vPixel.y > vClip.w) discard;
    float alpha;
#if defined(UI_PICTURE)
    alpha = clamp(0.5 - roundBox(vLocal, vHalfSize, vParams.y), 0.0, 1.0);
    fragColor = vec4(texture(uImage, vUv).rgb * vColor.rgb, 1.0) * (vColor.a * alpha);
    return;
#else
    // Shapes and glyphs share the program (one program fewer to build at start-up); params.x is
    // the same over a primitive, so its four pixels in lock-step take the same side.
    float ink = texture(uFont, vUv).r;
    if (vParams.x > 0.5) {
        float d = (ink - 0.50196) * vParams.y; // screen pixels, positive inside
        alpha = clamp(d + 0.5 + vParams.z, 0.0, 1.0);
    } else {
        float d = roundBox(vLocal, vHalfSize, vParams.y);
        if (vParams.z > 0.0) d = abs(d + 0.5 * vParams.z) - 0.5 * vParams.z;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
#endif
    fragColor = vec4(vColor.rgb, 1.0) * (vColor.a * alpha);
}
)";

namespace {
// ---- Assembled sources --------------------------------------------------------------------------

std::string surfaceDefines(SurfaceMode mode, bool textured, int lights, bool directionalOnly) {
    std::string s = "#version 300 es\nprecision highp float;\n#define ";
    s += programMode(mode) == Unlit ? "UNLIT" : "LIT";
    s += "\n#define LIGHTS " + std::to_string(lights) + "\n";
    if (textured) s += "#define TEXTURED\n";
    if (directionalOnly) s += "#define DIRECTIONAL\n";
    return s + kObjectUniform;
}
} // namespace

std::string surfaceVertexSource(SurfaceMode mode) {
    return surfaceDefines(programMode(mode), false, 0, false) + kSurfaceVertex;
}

std::string surfaceFragmentSource(SurfaceMode mode, bool textured, int lights, bool directionalOnly) {
    return surfaceDefines(programMode(mode), textured, lights, directionalOnly) + kSurfaceLighting + kSurfaceFragment;
}

std::string uiFragmentSource(UiKind kind) {
    const char* define = kind == Picture ? "#define UI_PICTURE\n" : "";
    return std::string("#version 300 es\n") + define + kUiFragment + kUiFragmentMain;
}

} // namespace render::shaders
