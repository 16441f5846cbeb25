# SPDX-License-Identifier: GPL-2.0-or-later
"""How Blender's light becomes the player's. The player lights with fixed
function OpenGL in display values: a surface shows
    D * sum(L * cos) + A * (0.6 + sum(L) / 10) + S * sum(L**4) * (N.H)**2
(D, A, S the material's diffuse, ambient and specular colours; L each
light's colour, at most 1, which does not fall off with distance; a spot
also fades as cos**25 away from its axis), and every textured surface
takes D = 0.7, A = 0.1, S = 0.1 whatever its material says. Blender's
Cycles sums light in linear values and shows them through the sRGB curve
(the Standard view transform).

The mapping, one rule for every scene:
- the lights' gains are fitted together so that, at the centre of each
  mesh, their sum (the player's spot fade included) is the brightness all
  lights add, as Blender shows it, to a white surface meeting them at
  TYPICAL_COSINE over what the World alone gives there (least squares,
  no gain below 0);
- the scene's exposure is the largest gain, and at least the textured
  diffuse 0.7; each light's colour in the player is
  its gain over the exposure, and each material's diffuse colour its Base
  Color as displayed times the exposure, so the product is Blender's;
  textured surfaces, whose diffuse is always 0.7, match while the
  exposure stays 0.7 (brighter scenes show them darker by 0.7 over it);
- a material's ambient colour is what the World alone shows on it (Cycles
  lights a surface the World sees by the World's colour times its
  strength), over the player's ambient light;
- its specular colour is the Principled BSDF's reflectance at facing
  angles (Specular 0.5 reflects 4 %), weakened by its Roughness squared,
  in proportion to the lights' diffuse strength (the player's highlight
  has a fixed spread, so a sharp highlight cannot be drawn)."""

import math

from mathutils import Vector

TEXTURED_DIFFUSE = 0.7   # the player's diffuse colour of every textured surface
SCENE_AMBIENT = 0.6      # the player's ambient light on every surface
LIGHT_AMBIENT = 0.1      # each light's ambient part, of its colour
SPOT_EXPONENT = 25.0     # how fast the player's spot fades off its axis
# The lights are fitted where a surface meets them at this cosine (about
# 53 degrees): the player's light falls off with the angle in display
# values, Blender's in linear ones, so a light matched on surfaces facing
# it would leave every slanted face too dark.
TYPICAL_COSINE = 0.6


def linear_to_display(value, clip=True):
    """The sRGB transfer curve, as Blender's Standard view applies it
    (without `clip`, carried on above 1: a light too bright for white may
    still show a dark colour as it is)."""
    value = max(0.0, min(1.0, value) if clip else value)
    if value <= 0.0031308:
        return value * 12.92
    return 1.055 * value ** (1.0 / 2.4) - 0.055


def world_colour(scene):
    """The World's light, linear: its Background colour times its
    strength (the World's viewport colour without nodes)."""
    world = scene.world
    if world is None:
        return (0.0, 0.0, 0.0)
    colour, strength = world.color[:3], 1.0
    if world.use_nodes and world.node_tree is not None:
        for node in world.node_tree.nodes:
            if node.type == "BACKGROUND":
                if node.inputs["Color"].is_linked or node.inputs["Strength"].is_linked:
                    continue
                colour = node.inputs["Color"].default_value[:3]
                strength = node.inputs["Strength"].default_value
                break
    return tuple(c * strength for c in colour)


def background_colour(scene):
    """What Blender's camera shows where no object is."""
    return tuple(linear_to_display(c) for c in world_colour(scene))


def _smoothstep(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3.0 - 2.0 * t)


class LightView:
    """One exported light as both programs see it: `blender_at(point)` the
    linear radiance of a white diffuse surface facing it there, and
    `player_at(point)` how much of the player's light colour arrives."""

    def __init__(self, light, position, target, cone_degrees):
        self.kind = light.type
        self.colour = tuple(light.color)
        self.energy = light.energy
        self.position = Vector(position)
        self.axis = (Vector(target) - self.position).normalized() if self.kind == "SPOT" else None
        self.half = math.radians(cone_degrees) / 2.0 if self.kind == "SPOT" else math.pi
        self.blend = light.spot_blend if self.kind == "SPOT" else 0.0

    def _cos_off_axis(self, point):
        to_point = Vector(point) - self.position
        if to_point.length == 0.0:
            return 1.0
        return max(-1.0, min(1.0, to_point.normalized().dot(self.axis)))

    def blender_at(self, point):
        if self.kind == "SUN":
            return self.energy / math.pi
        distance_sq = max((Vector(point) - self.position).length_squared, 1e-6)
        radiance = self.energy / (4.0 * math.pi * math.pi * distance_sq)
        if self.kind != "SPOT":
            return radiance
        cos_edge = math.cos(self.half)
        width = max(self.blend * (1.0 - cos_edge), 1e-6)
        return radiance * _smoothstep((self._cos_off_axis(point) - cos_edge) / width)

    def player_at(self, point):
        if self.kind != "SPOT":
            return 1.0
        cutoff = min(self.half, math.radians(90.0))
        angle = math.acos(self._cos_off_axis(point))
        return math.cos(angle) ** SPOT_EXPONENT if angle <= cutoff else 0.0


def _least_squares(rows, targets):
    """x minimising |rows x - targets|, by the normal equations (the
    columns are few); None when they are singular."""
    n = len(rows[0])
    a = [[sum(r[i] * r[j] for r in rows) for j in range(n)] + [sum(r[i] * t for r, t in zip(rows, targets))]
         for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        if abs(a[pivot][col]) < 1e-12:
            return None
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(n):
            if r != col:
                factor = a[r][col] / a[col][col]
                a[r] = [x - factor * y for x, y in zip(a[r], a[col])]
    return [a[i][n] / a[i][i] for i in range(n)]


def _non_negative_fit(rows, targets):
    """x >= 0 minimising |rows x - targets| (the lights are few: leave out
    the most negative and solve again)."""
    active = list(range(len(rows[0])))
    x = [0.0] * len(active)
    while active:
        solved = _least_squares([[row[j] for j in active] for row in rows], targets)
        if solved is None:
            active.pop()
            continue
        if min(solved) >= 0.0:
            for j, value in zip(active, solved):
                x[j] = value
            break
        active.pop(solved.index(min(solved)))
    return x


def _light_gains(views, centres, world):
    """What each light adds to a white surface in display values, per
    channel: fitted together (Blender adds the lights before the sRGB
    curve, the player after it) over the mesh centres the lights reach.
    A light that reaches none keeps its colour as displayed."""
    reach = [[v.player_at(c) for v in views] for c in centres]
    radiance = [[v.blender_at(c) for v in views] for c in centres]
    used = [i for i in range(len(centres)) if any(reach[i]) or any(radiance[i])]
    gains = [[linear_to_display(v.colour[ch]) for ch in range(3)] for v in views]
    fitted = [j for j in range(len(views)) if any(reach[i][j] for i in used)]
    if not fitted:
        return [tuple(g) for g in gains]
    k = TYPICAL_COSINE
    for ch in range(3):
        w = world[ch]
        targets = [(linear_to_display(k * sum(v.colour[ch] * radiance[i][j] for j, v in enumerate(views)) + w,
                                      clip=False) - linear_to_display(w)) / k for i in used]
        x = _non_negative_fit([[reach[i][j] for j in fitted] for i in used], targets)
        for j, value in zip(fitted, x):
            gains[j][ch] = value
    return [tuple(g) for g in gains]


class Lighting:
    """The scene's light in the player's terms: the World, each light's
    colour and the exposure the materials carry."""

    def __init__(self, world, views, centres):
        self.world = world
        gains = _light_gains(views, centres, world)
        self.reach = [[v.player_at(c) for c in centres] for v in views]
        self.exposure = max([TEXTURED_DIFFUSE] + [max(g) for g in gains])
        self.colours = [tuple(min(1.0, g / self.exposure) for g in gain) for gain in gains]

    def _mean_reach(self, index):
        reach = self.reach[index]
        return sum(reach) / len(reach) if reach else 1.0

    def ambient_light(self):
        """The player's ambient light per channel."""
        return tuple(SCENE_AMBIENT + LIGHT_AMBIENT * sum(c[ch] * self._mean_reach(i) for i, c in enumerate(self.colours))
                     for ch in range(3))

    def specular_scale(self):
        """Turns a highlight strength into the specular colour that gives it
        under these lights (the player squares their colour twice there)."""
        levels = [(sum(c) / 3.0, self._mean_reach(i)) for i, c in enumerate(self.colours)]
        diffuse = sum(level * reach for level, reach in levels)
        highlight = sum(level ** 4 * reach for level, reach in levels)
        return self.exposure * diffuse / highlight if highlight > 0.0 else self.exposure


def material_colours(base, metallic, specular, roughness, lighting):
    """Ambient, diffuse and specular colours (display values 0..1) of a
    material of linear `base` colour."""
    ambient_light = lighting.ambient_light()
    ambient = tuple(min(1.0, linear_to_display(base[i] * lighting.world[i]) / ambient_light[i]) * (1.0 - metallic)
                    for i in range(3))
    diffuse = tuple(min(1.0, lighting.exposure * linear_to_display(c)) * (1.0 - metallic) for c in base)
    gloss = (1.0 - max(0.0, min(1.0, roughness))) ** 2
    facing = 0.08 * max(0.0, specular)
    scale = lighting.specular_scale()
    highlight = tuple(((1.0 - metallic) * facing + metallic * linear_to_display(c)) * gloss * scale for c in base)
    return ambient, diffuse, tuple(max(0.0, min(1.0, h)) for h in highlight)
