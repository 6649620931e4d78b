R"(
varying vec2 texST;

uniform float ticker;
uniform vec2 decaySpread;
uniform vec2 filters;
uniform float delay;
uniform vec2 dampingLH;
// uniform float clipped;

#define PI 3.141592654
#define iterations 30
#define formuparam 0.4
#define volsteps 12
#define stepsize 0.28
#define zoom 0.4
#define tile 1.0
#define speed 0.01
#define brightness 0.0004
#define distfading 0.5
#define saturation 0.6
#define add vec2(1.0, 0.0)

// Early-reflection comb: sixteen pulses whose height falls to nothing across the spread width.
float spread(float x)
{
    float w = decaySpread.y * 0.5 + 0.01;

    if (x < w)
    {
        float u = x / w;
        return max(sin(u * PI * 32.0) - 0.5, 0.0) * (1.0 - u);
    }

    return 0.0;
}

float hash12(vec2 p)
{
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

float noise(vec2 x)
{
    vec2 c = floor(x);
    vec2 f = fract(x);
    f = f * f * (1.5 - f) * 2.0;
    return mix(mix(hash12(c), hash12(c + add.xy), f.x),
               mix(hash12(c + add.yx), hash12(c + add.xx), f.x), f.y);
}

float plasma(vec2 uv)
{
    uv.x *= 3.0;
    uv.x -= ticker * speed;
    uv *= 3.0;

    float h = 0.0;
    float a = 0.2;

    for (int i = 0; i < 5; i++)
    {
        h += noise(uv) * a;
        a *= 0.63;
        uv *= 2.3;
    }

    return h;
}

vec3 starField(vec2 uv)
{
    uv.y /= 3.0;
    vec3 dir = vec3(uv.x * zoom, uv.y * zoom, 1.0);
    float time = -ticker * speed;

    float a1 = 2.61;
    float a2 = 1.09;
    mat2 rot1 = mat2(cos(a1), sin(a1), -sin(a1), cos(a1));
    mat2 rot2 = mat2(cos(a2), sin(a2), -sin(a2), cos(a2));
    dir.xz *= rot1;
    dir.xy *= rot2;

    vec3 from = vec3(1.0, 0.5, 0.5);
    from += vec3(time * 2.0, 0.0, -2.0);
    from.xz *= rot1;
    from.xy *= rot2;

    float s = 0.1;
    float fade = 1.0;
    vec3 v = vec3(0.0);

    for (int r = 0; r < volsteps; r++)
    {
        vec3 p = from + s * dir * 0.5;
        p = abs(vec3(tile) - mod(p, vec3(tile * 2.0)));

        float pa = 0.0;
        float a = 0.0;

        for (int i = 0; i < iterations; i++)
        {
            p = abs(p) / dot(p, p) - formuparam;
            a += abs(length(p) - pa);
            pa = length(p);
        }

        a *= a * a;
        v += fade;
        v += vec3(s * s * s, s * s * s, 1.5 * s) * a * brightness * fade;
        fade *= distfading;
        s += stepsize;
    }

    v = mix(vec3(length(v)), v, saturation);
    return v * 0.01;
}

void main()
{
    vec2 uv = texST - 0.5;
    float plas = plasma(uv);
    uv.x -= delay;

    vec3 col = vec3(spread(max(uv.x + 0.5, 0.0)));
    col += starField(uv);

    vec2 filt = 1.0 - pow(filters, vec2(0.25));
    uv += 0.5;

    // GLSL leaves smoothstep undefined for edge0 >= edge1, so each falling ramp is one minus a rising one.
    float lf = 1.0 - smoothstep(0.0, 0.3, uv.y - filt.x);
    float hf = 1.0 - smoothstep(0.0, 0.3, filt.y - uv.y);
    float ld = 1.0 - smoothstep(-0.3, 0.3, uv.x * dampingLH.x * 0.75 - (1.0 - uv.y));
    float hd = 1.0 - smoothstep(-0.3, 0.3, uv.x * dampingLH.y * 0.75 - uv.y);
    float de = 1.0 - smoothstep(0.0, 1.5, uv.x / decaySpread.x);

    col *= hf * lf * ld * hd * de;
    col *= smoothstep(-0.01, 0.0, uv.x);
    col += vec3(0.05, 0.2 * plas, plas * plas);

    gl_FragColor = vec4(col, 1.0);
    gl_FragDepth = 1.0;
}
)"
