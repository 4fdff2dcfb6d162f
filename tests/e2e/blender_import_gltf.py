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


def gltf_file(path):
    """The JSON document and the binary chunk of a .glb file."""
    data = open(path, "rb").read()
    length = struct.unpack("<I", data[12:16])[0]
    binary = data[20 + length + 8:]
    return json.loads(data[20:20 + length]), binary


def gltf_json(path):
    return gltf_file(path)[0]


def trs_matrix(node):
    x, y, z, w = node.get("rotation", [0, 0, 0, 1])
    rotation = numpy.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])
    m = numpy.identity(4)
    m[:3, :3] = rotation * numpy.array(node.get("scale", [1, 1, 1]))
    m[:3, 3] = node.get("translation", [0, 0, 0])
    return m


def world_vertices(document, binary):
    """Each mesh node's name and its vertices in world space, Blender's axes (z up)."""
    parents = {}
    for index, node in enumerate(document["nodes"]):
        for child in node.get("children", []):
            parents[child] = index
    to_blender = numpy.array([[1, 0, 0, 0], [0, 0, -1, 0], [0, 1, 0, 0], [0, 0, 0, 1]])
    found = []
    for index, node in enumerate(document["nodes"]):
        if "mesh" not in node:
            continue
        world, up = trs_matrix(node), parents.get(index)
        while up is not None:
            world = trs_matrix(document["nodes"][up]) @ world
            up = parents.get(up)
        accessor = document["accessors"][
            document["meshes"][node["mesh"]]["primitives"][0]["attributes"]["POSITION"]]
        view = document["bufferViews"][accessor["bufferView"]]
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        points = numpy.frombuffer(binary, numpy.float32, accessor["count"] * 3, start)
        points = numpy.c_[points.reshape(-1, 3), numpy.ones(accessor["count"])]
        found.append((node["name"], (to_blender @ world @ points.T).T[:, :3]))
    return found


def expect_shapes_in_place(path, objects):
    """Every mesh object's vertices span in Blender what the file's transforms give."""
    document, binary = gltf_file(path)
    meshes = sorted((o for o in objects if o.type == "MESH"), key=lambda o: o.name)
    expected = world_vertices(document, binary)
    seen = []
    for o in meshes:
        points = numpy.array([o.matrix_world @ v.co for v in o.data.vertices])
        seen.append((points.min(axis=0), points.max(axis=0)))
    wanted = [(p.min(axis=0), p.max(axis=0)) for _, p in expected]
    # Match each object to a shape of the same bounds (names may gain suffixes).
    for low, high in seen:
        assert any(numpy.allclose(low, l, atol=1e-4) and numpy.allclose(high, h, atol=1e-4)
                   for l, h in wanted), f"{path}: an object spans {low}..{high}, no shape does"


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
    expect_shapes_in_place(path, objects)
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
