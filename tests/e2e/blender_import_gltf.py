# Imports a pose and an animation with Blender's own glTF importer and checks
# what it made: the room and lamp nodes with one mesh object per shape, the
# camera where the file puts it, two sun lights and a spot light, and for the
# animation keyframes over the frames written. Raises (exit status 3 with
# --python-exit-code 3) when something is missing.
#   blender -b --factory-startup --python-exit-code 3 --python THIS -- POSE ANIMATION FIRST LAST
import json
import struct
import sys

import numpy

numpy.bool = bool  # the importer still uses the alias Debian's numpy 1.24 dropped
import bpy  # noqa: E402

pose, animation, first, last = sys.argv[sys.argv.index("--") + 1:]
first, last = int(first), int(last)
FPS = 40  # the animation timer's rate: frame k is keyed at k / 40 s


def gltf_json(path):
    data = open(path, "rb").read()
    length = struct.unpack("<I", data[12:16])[0]
    return json.loads(data[20:20 + length])


def imported(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = FPS
    bpy.ops.import_scene.gltf(filepath=path)
    return bpy.context.scene.objects


def check_scene(path):
    objects = imported(path)
    document = gltf_json(path)
    shapes = sum(1 for node in document["nodes"] if "mesh" in node)
    meshes = [o for o in objects if o.type == "MESH"]
    assert len(meshes) == shapes, f"{path}: {len(meshes)} mesh objects for {shapes} shapes"
    names = {o.name for o in objects}
    assert "room" in names and "lamp" in names, f"{path}: no room or lamp among {sorted(names)}"
    lights = sorted(o.data.type for o in objects if o.type == "LIGHT")
    assert lights == ["SPOT", "SUN", "SUN"], f"{path}: lights {lights}"
    cameras = [o for o in objects if o.type == "CAMERA"]
    assert len(cameras) == 1, f"{path}: {len(cameras)} cameras"
    # Blender turns glTF's +y up into +z up: (x, y, z) becomes (x, -z, y).
    node = next(n for n in document["nodes"] if "camera" in n)
    x, y, z = node["translation"]
    bpy.context.scene.frame_set(bpy.context.scene.frame_start)
    at = cameras[0].matrix_world.translation
    for got, want in zip(at, (x, -z, y)):
        assert abs(got - want) < 1e-3, f"{path}: camera at {tuple(at)}, the file says {(x, -z, y)}"
    return objects


check_scene(pose)
assert not bpy.data.actions, "the pose has an animation"

objects = check_scene(animation)
keyed = set()
for action in bpy.data.actions:
    for curve in action.fcurves:
        keyed.update(round(point.co[0]) for point in curve.keyframe_points)
assert keyed, "the animation has no keyframes"
span = max(keyed) - min(keyed)
assert span == last - first, f"keyframes over {span} frames, not {last - first}"
assert len(keyed) == last - first + 1, f"{len(keyed)} keyed frames, not {last - first + 1}"
print(f"imported {pose} and {animation}: {len(objects)} objects, frames {min(keyed)}..{max(keyed)}")
