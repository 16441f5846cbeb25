// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/shader_source.h"

namespace glcompat {

// Builds the GLSL ES text of a key's two shader stages by appending strings, so that what the key
// fixes becomes straight code and the rest is read from uniforms. The vertex stage lights in eye
// space and hands on clamped colours, a coordinate for each unit that is on and, with fog, a
// distance. The fragment stage takes the primary colour through those units in order, then applies
// colour sum, fog and alpha test. Both stages test the same key fields when declaring what passes
// between them, so the two must change together. The names below are indexed by Attribute slot and
// must keep its order.
const char* const kAttributeNames[kAttributeCount] = {"aPosition",  "aNormal",    "aColor",     "aSecondary",
                                                     "aTexCoord0", "aTexCoord1", "aTexCoord2", "aTexCoord3"};

namespace {

std::string str(int n) { return std::to_string(n); }

bool anyTexGen(const UnitKey& unit, TexGenKind kind) {
  for (TexGenKind k : unit.texGen)
    if (k == kind) return true;
  return false;
}

// Skips units that are off, so a leftover generation mode in one of them cannot make the vertex
// stage compute a normal or sphere coordinates for nothing.
bool anyUnitTexGen(const ProgramKey& key, TexGenKind kind) {
  for (const UnitKey& unit : key.units)
    if (unit.target != 0 && anyTexGen(unit, kind)) return true;
  return false;
}

// Lighting with separate specular puts the highlight in vSecondary, so it has to be added even
// when the colour sum itself is off.
bool addsSecondary(const ProgramKey& key) { return key.colorSum || (key.lighting && key.separateSpecular); }

// The material term `which` (1 emission .. 4 specular, as colorMaterial
// codes) reads the vertex colour when colour material tracks it.
std::string materialTerm(const ProgramKey& key, int which, const char* uniform) {
  // Code 5 tracks ambient and diffuse together, so it matches terms 2 and 3; codes 1 to 4 match
  // just their own term. With colorMaterial 3, diffuse reads aColor and the other three keep their
  // uniforms.
  const bool tracked = key.colorMaterial == which + 0 || (key.colorMaterial == 5 && (which == 2 || which == 3));
  return tracked ? "aColor" : uniform;
}

// Appends one light's share as a block that adds to lit and spec. It relies on eye, n, the mat*
// terms, lit and spec being declared earlier in main. The block has its own braces because L, att
// and the other locals are declared again for the next light.
void appendLight(std::string& s, const ProgramKey& key, int i) {
  const std::string l = "uLights[" + str(i) + "]";
  s += "  {\n";
  if (key.lights[i] == LightKind::kDirectional) {
    s += "    vec3 L = normalize(" + l + ".position.xyz);\n    float att = 1.0;\n";
  } else {
    // The position is subtracted from in eye space, so the uniform must hold eye coordinates; its
    // w is not divided out here.
    s += "    vec3 d = " + l + ".position.xyz - eye.xyz;\n";
    s += "    float dist = length(d);\n    vec3 L = d / dist;\n";
    s += "    float att = 1.0 / (" + l + ".attenuation.x + " + l + ".attenuation.y * dist + " + l +
         ".attenuation.z * dist * dist);\n";
    if (key.lights[i] == LightKind::kSpot) {
      s += "    float spotDot = dot(-L, normalize(" + l + ".spotDirection));\n";
      // Outside the cone the factor is 0, which removes the light's ambient part too, since att
      // scales the whole sum. With a cutoff cosine of 0.5 and exponent 2, a spotDot of 0.8 gives
      // 0.64 and one of 0.4 gives 0.
      s += "    att *= spotDot >= " + l + ".spotCosCutoff ? pow(max(spotDot, 0.0), " + l + ".spotExponent) : 0.0;\n";
    }
  }
  s += "    float nDotL = max(dot(n, L), 0.0);\n";
  s += "    lit += att * (matAmbient.rgb * " + l + ".ambient.rgb + nDotL * matDiffuse.rgb * " + l + ".diffuse.rgb);\n";
  s += "    if (nDotL > 0.0) {\n";
  // A local viewer needs the direction from each vertex to the eye, which is the origin of eye
  // space; otherwise the constant +z direction stands in for it.
  s += key.localViewer ? "      vec3 h = normalize(L + normalize(-eye.xyz));\n" : "      vec3 h = normalize(L + vec3(0.0, 0.0, 1.0));\n";
  s += "      float nDotH = max(dot(n, h), 0.0);\n";
  // GLSL leaves pow(0, 0) undefined, so a zero nDotH is handled apart: shininess 0 gives 1, and a
  // larger shininess gives 0.
  s += "      float power = nDotH > 0.0 ? pow(nDotH, uShininess) : (uShininess == 0.0 ? 1.0 : 0.0);\n";
  s += "      spec += att * power * matSpecular.rgb * " + l + ".specular.rgb;\n";
  s += "    }\n  }\n";
}

// Used for the colour outputs and inputs of both stages, because GLSL ES 3.00 requires the flat
// qualifier to match across them. Texture coordinates and the fog distance stay smooth.
std::string interpolation(const ProgramKey& key) { return key.flat ? "flat " : ""; }

}  // namespace

std::string vertexShaderSource(const ProgramKey& key) {
  // The version directive has to be the first line of the source, so nothing may be put before it.
  std::string s = "#version 300 es\nprecision highp float;\n";
  for (int a = 0; a < kAttributeCount; ++a)
    s += std::string("layout(location = ") + str(a) + ") in " + (a == kNormalAttribute ? "vec3 " : "vec4 ") +
         kAttributeNames[a] + ";\n";
  s += "uniform mat4 uModelview;\nuniform mat4 uProjection;\nuniform mat3 uNormalMatrix;\n";
  s += "uniform mat4 uTextureMatrix[" + str(kTextureUnits) + "];\n";
  s += "uniform vec4 uObjectPlane[" + str(kTextureUnits * 4) + "];\nuniform vec4 uEyePlane[" + str(kTextureUnits * 4) + "];\n";
  if (key.lighting) {
    s += "struct Light {\n  vec4 ambient;\n  vec4 diffuse;\n  vec4 specular;\n  vec4 position;\n"
         "  vec3 spotDirection;\n  float spotExponent;\n  float spotCosCutoff;\n  vec3 attenuation;\n};\n";
    s += "uniform Light uLights[" + str(kLights) + "];\n";
    s += "uniform vec4 uMaterialAmbient;\nuniform vec4 uMaterialDiffuse;\nuniform vec4 uMaterialSpecular;\n"
         "uniform vec4 uMaterialEmission;\nuniform float uShininess;\nuniform vec4 uLightModelAmbient;\n";
  }
  s += interpolation(key) + "out vec4 vColor;\n" + interpolation(key) + "out vec4 vSecondary;\n";
  for (int u = 0; u < kTextureUnits; ++u)
    if (key.units[u].target != 0) s += "out vec4 vTexCoord" + str(u) + ";\n";
  if (key.fog != FogKind::kOff) s += "out float vFogDistance;\n";
  s += "void main() {\n  vec4 eye = uModelview * aPosition;\n  gl_Position = uProjection * eye;\n";
  // Sphere mapping needs the normal even with lighting off; without either, n is not declared and
  // nothing later may use it.
  const bool needNormal = key.lighting || anyUnitTexGen(key, TexGenKind::kSphereMap);
  if (needNormal) s += key.normalize ? "  vec3 n = normalize(uNormalMatrix * aNormal);\n" : "  vec3 n = uNormalMatrix * aNormal;\n";
  if (key.lighting) {
    s += "  vec4 matEmission = " + materialTerm(key, 1, "uMaterialEmission") + ";\n";
    s += "  vec4 matAmbient = " + materialTerm(key, 2, "uMaterialAmbient") + ";\n";
    s += "  vec4 matDiffuse = " + materialTerm(key, 3, "uMaterialDiffuse") + ";\n";
    s += "  vec4 matSpecular = " + materialTerm(key, 4, "uMaterialSpecular") + ";\n";
    s += "  vec3 lit = matEmission.rgb + matAmbient.rgb * uLightModelAmbient.rgb;\n  vec3 spec = vec3(0.0);\n";
    for (int i = 0; i < kLights; ++i)
      if (key.lights[i] != LightKind::kOff) appendLight(s, key, i);
    if (key.separateSpecular) {
      // Each sum is clamped by itself, so a highlight survives on a surface whose lit colour is
      // already 1. Alpha comes from the diffuse term alone.
      s += "  vColor = vec4(clamp(lit, 0.0, 1.0), clamp(matDiffuse.a, 0.0, 1.0));\n";
      s += "  vSecondary = vec4(clamp(spec, 0.0, 1.0), 0.0);\n";
    } else {
      s += "  vColor = vec4(clamp(lit + spec, 0.0, 1.0), clamp(matDiffuse.a, 0.0, 1.0));\n";
      s += "  vSecondary = vec4(0.0);\n";
    }
  } else {
    s += "  vColor = clamp(aColor, 0.0, 1.0);\n  vSecondary = clamp(aSecondary, 0.0, 1.0);\n";
  }
  if (anyUnitTexGen(key, TexGenKind::kSphereMap)) {
    s += "  vec3 u = normalize(eye.xyz);\n  vec3 r = u - 2.0 * n * dot(n, u);\n";
    s += "  float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n";
    // m is 0 when the reflection points straight along -z; the centre of the map is used there
    // instead of dividing by zero.
    s += "  vec2 sphere = m > 0.0 ? r.xy / m + 0.5 : vec2(0.5);\n";
  }
  for (int u = 0; u < kTextureUnits; ++u) {
    const UnitKey& unit = key.units[u];
    if (unit.target == 0) continue;
    s += "  {\n    vec4 tc = aTexCoord" + str(u) + ";\n";
    static const char* const coords = "xyzw";
    for (int c = 0; c < 4; ++c) {
      // Planes lie four to a unit in s, t, r, q order: unit 2's q plane is 2 * 4 + 3 = 11.
      const std::string plane = "[" + str(u * 4 + c) + "]";
      const std::string target = std::string("    tc.") + coords[c];
      switch (unit.texGen[c]) {
        case TexGenKind::kObjectLinear: s += target + " = dot(uObjectPlane" + plane + ", aPosition);\n"; break;
        case TexGenKind::kEyeLinear: s += target + " = dot(uEyePlane" + plane + ", eye);\n"; break;
        case TexGenKind::kSphereMap:
          // The sphere map yields just s and t; r and q keep the values from the attribute.
          if (c < 2) s += target + " = sphere." + coords[c] + ";\n";
          break;
        case TexGenKind::kOff: break;
      }
    }
    s += "    vTexCoord" + str(u) + " = uTextureMatrix[" + str(u) + "] * tc;\n  }\n";
  }
  if (key.fog != FogKind::kOff) s += "  vFogDistance = abs(eye.z);\n";
  s += "}\n";
  return s;
}

namespace {

const char* sourceName(CombineSource source) {
  switch (source) {
    case CombineSource::kTexture: return "tex";
    case CombineSource::kConstant: return "constant";
    case CombineSource::kPrimaryColor: return "vColor";
    case CombineSource::kPrevious: return "previous";
    default: return nullptr;
  }
}

std::string sourceValue(CombineSource source) {
  const char* name = sourceName(source);
  if (name != nullptr) return name;
  // Values from kTexture0 up have no enumerators of their own, so the unit is the distance from
  // it: kTexture0 + 2 gives texel2.
  return "texel" + str(static_cast<int>(source) - static_cast<int>(CombineSource::kTexture0));
}

std::string rgbArgument(CombineSource source, CombineOperand operand) {
  const std::string v = sourceValue(source);
  switch (operand) {
    case CombineOperand::kSrcColor: return v + ".rgb";
    case CombineOperand::kOneMinusSrcColor: return "(1.0 - " + v + ".rgb)";
    case CombineOperand::kSrcAlpha: return "vec3(" + v + ".a)";
    case CombineOperand::kOneMinusSrcAlpha: return "vec3(1.0 - " + v + ".a)";
  }
  return v + ".rgb";
}

std::string alphaArgument(CombineSource source, CombineOperand operand) {
  const std::string v = sourceValue(source);
  // An alpha argument reads alpha whichever of the two it names.
  const bool inverted = operand == CombineOperand::kOneMinusSrcColor || operand == CombineOperand::kOneMinusSrcAlpha;
  return inverted ? "(1.0 - " + v + ".a)" : v + ".a";
}

// Joins argument texts into an expression of type vec3 or float. The arguments arrive as single
// terms or in parentheses, so the operators bind correctly; the result is bare, and the caller
// must wrap it before scaling. With rgb false a dot product stays a scalar, which is what alpha
// needs.
std::string combined(CombineFunction function, const std::string a[3], bool rgb) {
  switch (function) {
    case CombineFunction::kReplace: return a[0];
    case CombineFunction::kModulate: return a[0] + " * " + a[1];
    case CombineFunction::kAdd: return a[0] + " + " + a[1];
    case CombineFunction::kAddSigned: return a[0] + " + " + a[1] + " - 0.5";
    case CombineFunction::kInterpolate: return a[0] + " * " + a[2] + " + " + a[1] + " * (1.0 - " + a[2] + ")";
    case CombineFunction::kSubtract: return a[0] + " - " + a[1];
    case CombineFunction::kDot3Rgb:
    case CombineFunction::kDot3Rgba: {
      const std::string dot = "4.0 * dot(" + a[0] + " - 0.5, " + a[1] + " - 0.5)";
      return rgb ? "vec3(" + dot + ")" : dot;
    }
  }
  return a[0];
}

// The colour a unit hands on, from `previous` and its texel `tex`.
void appendUnit(std::string& s, const ProgramKey& key, int u) {
  // Starts with both parts passing previous through and replaces just what the base format
  // supplies. An alpha texture in kReplace thus keeps the incoming colour and takes tex.a, while a
  // luminance one does the reverse.
  const UnitKey& unit = key.units[u];
  const TextureBase base = unit.base;
  const bool hasColor = base != TextureBase::kAlpha;
  const bool hasAlpha = base != TextureBase::kRgb && base != TextureBase::kLuminance;
  s += "  {\n    vec4 tex = texel" + str(u) + ";\n    vec4 constant = uEnvColor[" + str(u) + "];\n";
  std::string rgb = "previous.rgb", alpha = "previous.a";
  switch (unit.env) {
    case EnvKind::kReplace:
      if (hasColor) rgb = "tex.rgb";
      if (hasAlpha) alpha = "tex.a";
      break;
    case EnvKind::kModulate:
      if (hasColor) rgb = "previous.rgb * tex.rgb";
      if (hasAlpha) alpha = "previous.a * tex.a";
      break;
    case EnvKind::kDecal:
      if (base == TextureBase::kRgb) rgb = "tex.rgb";
      if (base == TextureBase::kRgba) rgb = "mix(previous.rgb, tex.rgb, tex.a)";
      break;
    case EnvKind::kBlend:
      // The texel is the weight: previous 0.2, constant 1.0 and texel 0.25 give 0.4. Intensity
      // blends alpha the same way, while other formats with alpha multiply it.
      if (hasColor) rgb = "mix(previous.rgb, constant.rgb, tex.rgb)";
      if (base == TextureBase::kIntensity) alpha = "mix(previous.a, constant.a, tex.a)";
      else if (hasAlpha) alpha = "previous.a * tex.a";
      break;
    case EnvKind::kAdd:
      if (hasColor) rgb = "previous.rgb + tex.rgb";
      if (base == TextureBase::kIntensity) alpha = "previous.a + tex.a";
      else if (hasAlpha) alpha = "previous.a * tex.a";
      break;
    case EnvKind::kCombine: {
      std::string rgbArgs[3], alphaArgs[3];
      for (int i = 0; i < 3; ++i) {
        rgbArgs[i] = rgbArgument(unit.rgbSource[i], unit.rgbOperand[i]);
        alphaArgs[i] = alphaArgument(unit.alphaSource[i], unit.alphaOperand[i]);
      }
      const std::string scale = "uCombineScale[" + str(u) + "]";
      rgb = "(" + combined(unit.rgbFunction, rgbArgs, true) + ") * " + scale + ".x";
      alpha = "(" + combined(unit.alphaFunction, alphaArgs, false) + ") * " + scale + ".y";
      // The RGBA dot product also fills alpha, overriding the alpha combiner's result, and so uses
      // the colour arguments and the colour scale .x.
      if (unit.rgbFunction == CombineFunction::kDot3Rgba) alpha = "(" + combined(unit.rgbFunction, rgbArgs, false) + ") * " + scale + ".x";
      break;
    }
  }
  // Clamping after each unit keeps the next one's input within 0 to 1. The braces let tex and
  // constant be declared again, while previous belongs to main and carries the result on.
  s += "    previous = clamp(vec4(" + rgb + ", " + alpha + "), 0.0, 1.0);\n  }\n";
}

// Indexed by function - GL_NEVER, in GL's order; an alphaTest of 5 picks entry 4, "a > r".
const char* const kAlphaComparisons[8] = {"false", "a < r", "a == r", "a <= r", "a > r", "a != r", "a >= r", "true"};

}  // namespace

std::string fragmentShaderSource(const ProgramKey& key) {
  std::string s = "#version 300 es\nprecision highp float;\n";
  s += interpolation(key) + "in vec4 vColor;\n" + interpolation(key) + "in vec4 vSecondary;\n";
  for (int u = 0; u < kTextureUnits; ++u)
    if (key.units[u].target != 0) s += "in vec4 vTexCoord" + str(u) + ";\nuniform sampler2D uTexture" + str(u) + ";\n";
  s += "uniform vec4 uEnvColor[" + str(kTextureUnits) + "];\nuniform vec4 uCombineScale[" + str(kTextureUnits) + "];\n";
  if (key.fog != FogKind::kOff) s += "in float vFogDistance;\nuniform vec4 uFogColor;\nuniform vec3 uFog;\n";
  if (key.alphaTest) s += "uniform float uAlphaReference;\n";
  s += "out vec4 fragColor;\nvoid main() {\n  vec4 previous = vColor;\n";
  // Every unit's texel first: a combiner may read another unit's.
  for (int u = 0; u < kTextureUnits; ++u) {
    const UnitKey& unit = key.units[u];
    if (unit.target == 0) {
      // A unit that is off still gets a texel, white and opaque, so that a combiner naming it
      // compiles.
      s += "  vec4 texel" + str(u) + " = vec4(1.0);\n";
      continue;
    }
    const std::string tc = "vTexCoord" + str(u);
    // A 1D texture is one row high, so t is fixed at its middle, 0.5, and s is divided by q by
    // hand; textureProj does that division for 2D.
    if (unit.target == 2)
      s += "  vec4 texel" + str(u) + " = texture(uTexture" + str(u) + ", vec2(" + tc + ".x / " + tc + ".w, 0.5));\n";
    else
      s += "  vec4 texel" + str(u) + " = textureProj(uTexture" + str(u) + ", " + tc + ");\n";
  }
  for (int u = 0; u < kTextureUnits; ++u)
    if (key.units[u].target != 0) appendUnit(s, key, u);
  if (addsSecondary(key)) s += "  previous.rgb = clamp(previous.rgb + vSecondary.rgb, 0.0, 1.0);\n";
  switch (key.fog) {
    // f is the share of the fragment's own colour that remains. With uFog.y 10 and uFog.z 50,
    // distance 20 gives 30 / 40 = 0.75; the clamp below holds nearer and farther distances to 1
    // and 0.
    case FogKind::kLinear: s += "  float f = (uFog.z - vFogDistance) / (uFog.z - uFog.y);\n"; break;
    case FogKind::kExp: s += "  float f = exp(-uFog.x * vFogDistance);\n"; break;
    case FogKind::kExp2: s += "  float f = exp(-(uFog.x * vFogDistance) * (uFog.x * vFogDistance));\n"; break;
    case FogKind::kOff: break;
  }
  // Just rgb is mixed, so the alpha test that follows sees the alpha the texture units left.
  if (key.fog != FogKind::kOff) s += "  previous.rgb = mix(uFogColor.rgb, previous.rgb, clamp(f, 0.0, 1.0));\n";
  if (key.alphaTest) {
    s += "  float a = previous.a, r = uAlphaReference;\n";
    s += std::string("  if (!(") + kAlphaComparisons[(key.alphaTest - 1) & 7] + ")) discard;\n";
  }
  s += "  fragColor = previous;\n}\n";
  return s;
}

}  // namespace glcompat
