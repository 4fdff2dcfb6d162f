# Renders a .glb file with Blender's Cycles through the file's own camera, for
# the README's gallery: the importer's unitless lighting (the file's light
# intensities are the view's factors), fixed samples and seed, so that the same
# file gives the same picture.
#   blender -b --factory-startup --python tools/render-gltf.py -- IN.glb OUT.png WIDTH HEIGHT
import os
import sys

import numpy

numpy.bool = bool  # the importer still uses the alias Debian's numpy 1.24 dropped
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cycles_settings import use_fixed_cycles  # noqa: E402

import bpy  # noqa: E402

source, target, width, height = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
bpy.ops.import_scene.gltf(filepath=source, convert_lighting_mode='COMPAT')
scene.camera = bpy.data.objects["camera"]
# The spot light sits inside the bulb, which Cycles would let cast a shadow over
# all of it; a glass bulb lets its light through.
for bulb in (o for o in bpy.data.objects if o.name.startswith("bulb")):
    bulb.visible_shadow = False
use_fixed_cycles(scene, width, height)
scene.render.image_settings.file_format = 'PNG'
scene.render.filepath = target
bpy.ops.render.render(write_still=True)
