# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks of the Blender exporter, run by CTest after run_blender.py has
built and exported the fixtures in Blender (see make_fixtures.py):

    check_export.py CHECK OUT VEXMONT SCENE_DUMP DEMOGEN

CHECK is one of: report, positions, cameras, lights, picture, check, play,
shots, headless, colours.
The exported files are read by the program itself (vexmont, and the
scene player through tests' scene_dump) and by lib3ds (scene_dump's
reference half), and compared with Blender's own values."""

import json
import math
import os
import struct
import subprocess
import sys
import zlib

CHECK, OUT, VEXMONT, SCENE_DUMP, DEMOGEN = sys.argv[1:6]
EXPORT_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "blender",
                             "export.py")
POINT_TOLERANCE = 2e-3   # scene units; the scenes are about 30 units across
NORMAL_TOLERANCE = 8.0   # degrees
SEEN_TOLERANCE = 0.004   # fraction of the camera's frame
PIXEL_TOLERANCE = 3.0
COLOUR_TOLERANCE = 0.12 * 255  # per channel, of an object's mean colour
# The colour scene's objects by their colour on the mask pictures.
OBJECT_IDS = {"Floor": (255, 255, 255), "RedBox": (255, 0, 0), "YellowBox": (255, 255, 0), "Sphere": (0, 255, 0),
              "Cylinder": (0, 0, 255)}
failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def load(name):
    with open(os.path.join(OUT, name)) as f:
        return json.load(f)


def run(args, folder=None):
    result = subprocess.run(args, capture_output=True, text=True, cwd=folder)
    return result.returncode, result.stdout, result.stderr


def dump(folder, frames):
    status, out, err = run([SCENE_DUMP, os.path.join(OUT, folder), "scenes/%s.3ds" % folder] + frames)
    if status != 0:
        sys.exit("scene_dump failed (%d): %s" % (status, err[-2000:]))
    return json.loads(out)


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def angle(a, b):
    dot = sum(x * y for x, y in zip(a, b)) / max(1e-12, math.sqrt(sum(x * x for x in a) * sum(y * y for y in b)))
    return math.degrees(math.acos(max(-1.0, min(1.0, dot))))


def compare_points(where, blender, read, with_normals):
    """Every point read lies on a point of Blender's (and, with normals,
    with one of the normals Blender shows there), and every point of
    Blender's was read."""
    for point in read:
        near = [b for b in blender if distance(b[:3], point[:3]) < POINT_TOLERANCE]
        if not near:
            best = min(distance(b[:3], point[:3]) for b in blender)
            return fail("%s: point %s is %.4g away from Blender's nearest" % (where, point[:3], best))
        if with_normals and min(angle(b[3:], point[3:]) for b in near) > NORMAL_TOLERANCE:
            return fail("%s: normal %s at %s is none Blender shows there (%s)"
                        % (where, point[3:], point[:3], sorted({tuple(round(c, 3) for c in b[3:]) for b in near})))
    for b in blender:
        if min(distance(b[:3], p[:3]) for p in read) > POINT_TOLERANCE:
            return fail("%s: Blender's point %s was not read" % (where, b[:3]))


def check_report():
    """Each thing the format cannot hold is said on standard output and,
    as Blender prints its report area's entries in the background, there."""
    with open(os.path.join(OUT, "blender.log")) as f:
        log = f.read()
    for text in ("object Modded: modifiers not applied", "object TwoUV: 2 UV maps",
                 "object Area: the player has no area light"):
        if "vexmont export: warning: " + text not in log:
            fail("not reported on standard output: %s" % text)
        if "Warning: " + text not in log:
            fail("not in Blender's report area: %s" % text)


def check_winding(where, mesh):
    """Each face winds counter-clockwise seen from outside (where its
    normals point), as back-face culling and the shadow pass expect."""
    points = mesh["points"]
    for a, b, c in mesh["faces"]:
        pa, pb, pc = points[a], points[b], points[c]
        e1 = [pb[i] - pa[i] for i in range(3)]
        e2 = [pc[i] - pa[i] for i in range(3)]
        wound = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        outward = [pa[3 + i] + pb[3 + i] + pc[3 + i] for i in range(3)]
        if sum(w * o for w, o in zip(wound, outward)) <= 0.0:
            return fail("%s: face %s winds inside out" % (where, [a, b, c]))


def check_positions():
    for folder in ("show", "marker"):
        expected = load(folder + "-expected.json")
        read = dump(folder, list(expected))
        for frame, want in expected.items():
            for name, loops in want["meshes"].items():
                player = read["player"][frame]["meshes"].get(name)
                reference = read["lib3ds"][frame]["meshes"].get(name)
                if player is None or reference is None:
                    fail("%s frame %s: mesh %s missing (player %s, lib3ds %s)"
                         % (folder, frame, name, player is not None, reference is not None))
                    continue
                where = "%s frame %s %s (player)" % (folder, frame, name)
                compare_points(where, loops, player["points"], True)
                check_winding(where, player)
                compare_points("%s frame %s %s (lib3ds)" % (folder, frame, name), loops, reference, False)


def project(matrix, point):
    """OpenGL's column-major matrix on a point, to 0..1 across and up."""
    x, y, z = point
    clip = [matrix[r] * x + matrix[4 + r] * y + matrix[8 + r] * z + matrix[12 + r] for r in range(4)]
    return (clip[0] / clip[3] + 1.0) / 2.0, (clip[1] / clip[3] + 1.0) / 2.0


def check_cameras():
    for folder in ("show", "marker"):
        expected = load(folder + "-expected.json")
        read = dump(folder, list(expected))
        for frame, want in expected.items():
            for name, camera in want["cameras"].items():
                where = "%s frame %s camera %s" % (folder, frame, name)
                for reader in ("player", "lib3ds"):
                    got = read[reader][frame]["cameras"].get(name)
                    if got is None:
                        fail("%s: not read by %s" % (where, reader))
                        continue
                    if distance(got["position"], camera["position"]) > POINT_TOLERANCE:
                        fail("%s (%s): at %s, Blender has it at %s" % (where, reader, got["position"],
                                                                         camera["position"]))
                    aim = [t - p for t, p in zip(got["target"], got["position"])]
                    if angle(aim, camera["forward"]) > 0.05:
                        fail("%s (%s): looks along %s, Blender along %s" % (where, reader, aim, camera["forward"]))
                    if camera["aim"] is not None and distance(got["target"], camera["aim"]) > POINT_TOLERANCE:
                        fail("%s (%s): target %s, the Track To target is at %s" % (where, reader, got["target"],
                                                                                 camera["aim"]))
                player = read["player"][frame]["cameras"].get(name)
                if player is None:
                    continue
                for mesh, (x, y, middle) in camera["seen"].items():
                    px, py = project(player["projection"], middle)
                    if abs(px - x) > SEEN_TOLERANCE or abs(py - y) > SEEN_TOLERANCE:
                        fail("%s: %s seen at (%.4f, %.4f), in Blender at (%.4f, %.4f)" % (where, mesh, px, py, x, y))


def check_lights():
    """Lights where Blender has them; spots aimed along Blender's spot."""
    expected = load("show-expected.json")
    read = dump("show", list(expected))
    for frame, want in expected.items():
        for name, light in want["lights"].items():
            got = read["player"][frame]["lights"].get(name)
            where = "frame %s light %s" % (frame, name)
            if got is None or got["spot"] != light["spot"]:
                fail("%s: read as %s" % (where, got))
                continue
            if distance(got["position"], light["position"]) > POINT_TOLERANCE:
                fail("%s: at %s, Blender has it at %s" % (where, got["position"], light["position"]))
            aim = [t - p for t, p in zip(got["target"], got["position"])]
            if light["spot"] and angle(aim, light["forward"]) > 0.05:
                fail("%s: shines along %s, Blender along %s" % (where, aim, light["forward"]))


def scene_chunks(data, start, end):
    at = start
    while at + 6 <= end:
        chunk_id, length = struct.unpack_from("<HI", data, at)
        yield chunk_id, at + 6, at + length
        at += length


def texture_names(path):
    """The texture map file names of a .3ds file's materials."""
    with open(path, "rb") as f:
        data = f.read()
    names = []

    def walk(start, end):
        for chunk_id, body, stop in scene_chunks(data, start, end):
            if chunk_id in (0x3D3D, 0xAFFF, 0xA200):
                walk(body, stop)
            elif chunk_id == 0xA300:
                names.append(data[body:stop].split(b"\0")[0].decode())

    _, body, stop = next(scene_chunks(data, 0, len(data)))
    walk(body, stop)
    return names


def check_picture():
    names = texture_names(os.path.join(OUT, "show", "scenes", "show.3ds"))
    # The long name cut to 8.3; the Targa picture converted to PNG.
    if sorted(names) != ["AVERYLON.PNG", "BRICKWAL.PNG"]:
        fail("texture names %s, expected the 8.3 names AVERYLON.PNG and BRICKWAL.PNG" % names)
    for name in names:
        if not os.path.isfile(os.path.join(OUT, "show", "DATA", name)):
            fail("picture DATA/%s was not copied" % name)
    # The player finds and loads it: a material with a picture it cannot
    # load ends the check with an error, and the log names the picture.
    status, out, err = run([VEXMONT, "-C", os.path.join(OUT, "show"), "--check"])
    if status != 0:
        fail("vexmont --check: %s %s" % (out, err))
    with open(os.path.join(OUT, "show", "program.log"), errors="replace") as f:
        log = f.read().upper()
    for name in names:
        if name not in log:
            fail("program.log does not mention loading %s" % name)


def check_check():
    for folder in ("show", "marker"):
        status, out, err = run([VEXMONT, "-C", os.path.join(OUT, folder), "--check"])
        if status != 0 or not out.startswith("timeline.mx: 1 layouts"):
            fail("%s: vexmont --check (status %d): %s %s" % (folder, status, out, err))


def read_png(path):
    """Width, height and rows of RGB(A) bytes of the program's shots (8-bit,
    no interlace)."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, width, height, channels = 8, b"", 0, 0, 3
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack_from(">IIBB", body)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1: (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def bright_middle(path, white_only=False):
    """The middle of the box around the bright (or the white) pixels."""
    width, height, channels, rows = read_png(path)
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x in range(width):
            pixel = row[x * channels: x * channels + 3]
            if (min(pixel) > 200) if white_only else (sum(pixel) > 150):
                xs.append(x + 0.5)
                ys.append(y + 0.5)
    if not xs:
        return width, height, None
    return width, height, ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)


def check_play():
    """The show plays: past the panel's opening pictures (gone by frame
    750) the scene is on screen, with its shadows."""
    shot = os.path.join(OUT, "play.png")
    status, out, err = run([VEXMONT, "-C", os.path.join(OUT, "show"), "--headless", "--fixed-step", "--mode",
                            "320x240", "--start", "800", "--frames", "12", "--shot", "810:" + shot])
    if status != 0:
        return fail("the show does not play (status %d): %s" % (status, err))
    width, height, middle = bright_middle(shot)
    if middle is None:
        fail("the played show's frame 810 is blank")
    with open(os.path.join(OUT, "show", "program.log"), errors="replace") as f:
        if "ShadowMapping" not in f.read():
            fail("the show's spot casts no shadows (program.log names no shadow form)")


def colour_at(path, x, y):
    width, height, channels, rows = read_png(path)
    pixel = rows[int(y)][int(x) * channels: int(x) * channels + 3]
    return "red" if pixel[0] > 2 * pixel[2] else "blue" if pixel[2] > 2 * pixel[0] else "other %s" % list(pixel)


def check_shots():
    """The marker box, white at full brightness on black, is where
    Blender's camera sees it on the program's own preview pictures; and the
    card's picture lies the way Blender maps it (its red quarter where
    Blender's camera sees the top-right of the picture)."""
    expected = load("marker-expected.json")
    for frame in ("0", "20", "40"):
        shot = os.path.join(OUT, "marker-%s.png" % frame)
        status, out, err = run([VEXMONT, "-C", os.path.join(OUT, "marker"), "--preview", "scenes/marker.3ds",
                                "--headless", "--fixed-step", "--mode", "320x240", "--frames", str(int(frame) + 2),
                                "--shot", "%s:%s" % (frame, shot)])
        if status != 0:
            fail("preview frame %s (status %d): %s" % (frame, status, err))
            continue
        width, height, middle = bright_middle(shot, white_only=True)
        x, y, _ = expected[frame]["cameras"]["Camera"]["seen"]["Marker"]
        want = (x * width, (1.0 - y) * height)
        if middle is None or distance(middle, want) > PIXEL_TOLERANCE:
            fail("frame %s: the marker is drawn at %s, Blender's camera sees it at %s" % (frame, middle, want))
        else:
            print("frame %s: marker at (%.1f, %.1f), Blender (%.1f, %.1f)" % (frame, *middle, *want))
        for x, y, colour in expected[frame]["probes"]:
            seen = colour_at(shot, x * width, (1.0 - y) * height)
            if seen != colour:
                fail("frame %s: the card's picture at (%.3f, %.3f) is %s, in Blender %s" % (frame, x, y, seen, colour))


def check_headless():
    """The headless route the guide gives, on the saved fixture scene:
    the same scene file as the add-on's menu entry wrote, and a show that
    passes the check."""
    folder = os.path.join(OUT, "headless")
    status, out, err = run(["blender", "-b", os.path.join(OUT, "show.blend"), "--python", EXPORT_SCRIPT, "--",
                            os.path.join(folder, "scenes", "show.3ds"), "--show", folder, "--demogen", DEMOGEN])
    if status != 0:
        return fail("export.py ended with status %d: %s %s" % (status, out[-2000:], err[-2000:]))
    if "vexmont export: warning: object Modded: modifiers not applied" not in out:
        fail("export.py did not report on standard output")
    with open(os.path.join(folder, "scenes", "show.3ds"), "rb") as a, \
            open(os.path.join(OUT, "show", "scenes", "show.3ds"), "rb") as b:
        if a.read() != b.read():
            fail("export.py and the menu's operator wrote different files for one scene")
    status, out, err = run([VEXMONT, "-C", folder, "--check"])
    if status != 0:
        fail("vexmont --check on export.py's show: %s %s" % (out, err))


def object_pixels(mask_path, margin=2):
    """Per object of the mask picture, the pixels it covers with `margin`
    pixels of itself all round (edges differ by a pixel between renderers)."""
    width, height, channels, rows = read_png(mask_path)

    def owner(x, y):
        pixel = rows[y][x * channels: x * channels + 3]
        for name, colour in OBJECT_IDS.items():
            if all(abs(p - c) < 60 for p, c in zip(pixel, colour)):
                return name
        return None

    owners = [[owner(x, y) for x in range(width)] for y in range(height)]
    pixels = {name: [] for name in OBJECT_IDS}
    for y in range(margin, height - margin):
        for x in range(margin, width - margin):
            name = owners[y][x]
            if name and all(owners[y + dy][x + dx] == name for dy in (-margin, 0, margin) for dx in (-margin, 0, margin)):
                pixels[name].append((x, y))
    return pixels


def mean_colours(path, pixels):
    width, height, channels, rows = read_png(path)
    means = {}
    for name, where in pixels.items():
        if where:
            sums = [sum(rows[y][x * channels + c] for x, y in where) for c in range(3)]
            means[name] = [v / len(where) for v in sums]
    return means


def check_colours():
    """Each object's mean colour on the player's preview (at brightness 0)
    is Blender's on its own Cycles picture of the same frame, within the
    tolerance per channel: diffuse colours, the textured floor, a sun and a
    spot, each scene at two light strengths."""
    folder = os.path.join(OUT, "colours")
    for name, frames in (("colours", (0, 20)), ("bright", (0,))):
        for frame in frames:
            pixels = object_pixels(os.path.join(OUT, "colours-%d-mask.png" % frame))
            for obj, where in pixels.items():
                if len(where) < 50:
                    fail("%s frame %d: %s covers only %d pixels of Blender's picture" % (name, frame, obj, len(where)))
            shot = os.path.join(OUT, "colours-%d-%s-player.png" % (frame, name))
            status, out, err = run([VEXMONT, "-C", folder, "--preview", "scenes/%s.3ds" % name, "--brightness", "0",
                                    "--headless", "--fixed-step", "--mode", "320x240", "--frames", str(frame + 2),
                                    "--shot", "%d:%s" % (frame, shot)])
            if status != 0:
                fail("%s frame %d: the preview ended with status %d: %s" % (name, frame, status, err))
                continue
            blender = mean_colours(os.path.join(OUT, "colours-%d-%s.png" % (frame, name)), pixels)
            player = mean_colours(shot, pixels)
            for obj in sorted(blender):
                want, got = blender[obj], player[obj]
                line = "%s frame %d %-9s Blender (%3.0f, %3.0f, %3.0f) player (%3.0f, %3.0f, %3.0f)" % (
                    name, frame, obj, *want, *got)
                if max(abs(a - b) for a, b in zip(want, got)) > COLOUR_TOLERANCE:
                    fail(line)
                else:
                    print(line)


{"headless": check_headless, "colours": check_colours, "lights": check_lights, "report": check_report, "positions": check_positions, "cameras": check_cameras, "picture": check_picture,
 "check": check_check, "play": check_play, "shots": check_shots}[CHECK]()
if failures:
    sys.exit("%d failure(s)" % len(failures))
print("ok")
